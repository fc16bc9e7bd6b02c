#pragma once
// The login block (instruction 18) built once at start-up from the account name and the
// credential of the command line. The start-up checks both before the call: the account has
// at most 16 single-byte characters (bytes 16..31) and the credential at most 228 (bytes
// 32..259), so nothing is written into the reconnect fields or past byte 271.
#include <QString>

void BuildLoginBlock(const QString &account, const QString &credential);
