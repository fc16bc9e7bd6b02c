#pragma once
// The stake multiplier's number on its badge `imgBeishu`: at the badge's inset, in the design's
// 18-point font while it fits there, smaller as digits are added, and across the whole badge
// (over its caption) for a number too long for the inset.
#include <QString>

class MainForm;

void ShowMultiplier(MainForm &form, const QString &text);
