#include "table/text/chat_filter.h"

#include <array>

namespace {

// The order matters: a longer word goes before any word it contains.
const std::array<QString, 15> kFilterWords = {
    // names of state leaders
    QStringLiteral("江泽民"),
    QStringLiteral("胡锦涛"),
    QStringLiteral("温家宝"),
    QStringLiteral("朱镕基"),
    // a banned movement
    QStringLiteral("法轮功"),
    // insults: one curse with three pronouns, then a longer insult before its stem
    QStringLiteral("操你妈"),
    QStringLiteral("操他妈"),
    QStringLiteral("操她妈"),
    QStringLiteral("王八蛋"),
    QStringLiteral("王八"),
    // sex and pornography
    QStringLiteral("做爱"),
    QStringLiteral("色情"),
    QStringLiteral("性交"),
    // English swear words, lower case
    QStringLiteral("fuck"),
    QStringLiteral("shit"),
};

} // namespace

QString FilterChat(QString text)
{
    for (const QString &word : kFilterWords)
        text.remove(word, Qt::CaseSensitive);
    return text;
}
