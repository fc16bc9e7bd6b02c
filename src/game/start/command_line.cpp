/*
 * Splits the lobby's "$"-ended command line into up to 13 optional fields and reads ports, dotted
 * IPv4 text, numbers and the connection mode from them. It checks that the account name,
 * credential and proxy values fit their blocks, and copies an accepted line into the global
 * connection state. Callers parse the line, check it with CheckCommandLine or CommandLineRefusal,
 * take field 2, apply the line and then wipe it. Text that may hold the credential or the proxy
 * password is overwritten through WipeText, or zero-filled, before it is dropped.
 */
#include "game/start/command_line.h"

#include "platform/program_arguments.h"
#include "protocol/single_byte_codes.h"
#include "state/connection_settings.h"
#include "state/data.h"
#include "state/player_info.h"
#include "state/seats.h"

#include <QByteArray>
#include <QChar>
#include <QLatin1Char>
#include <QStringList>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>

namespace {

constexpr int kAccountBytes = 16;     // bytes 16..31 of the login block
constexpr int kCredentialBytes = 228; // bytes 32..259, before the reconnect fields
constexpr int kProxyTextBytes = 255;  // one length byte each

const QString kTitle = QStringLiteral("警告");

// Only the space character is trimmed; tabs stay. Example: "  a b " gives "a b", and an all-blank
// text gives the empty text.
QString TrimBlanks(const QString &text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && text.at(begin) == QLatin1Char(' '))
        ++begin;
    while (end > begin && text.at(end - 1) == QLatin1Char(' '))
        --end;
    return text.mid(begin, end - begin);
}

// Every character has a one-byte code, as the login block and the proxy requests need.
bool SingleByteOnly(const QString &text)
{
    // The converted bytes may hold a credential, so they are zeroed before the optional is
    // destroyed; only the success flag is returned.
    std::optional<std::string> codes = SingleByteCodes(text);
    const bool ok = codes.has_value();
    if (codes)
        std::fill(codes->begin(), codes->end(), '\0');
    return ok;
}

bool IsDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

} // namespace

// An index outside 1..13 and an unset field both give the empty text; IsSet tells an unset field
// from an empty one.
QString CommandLine::Field(int k) const
{
    if (k < 1 || k > kCommandLineFields)
        return {};
    return fields[std::size_t(k - 1)].value_or(QString());
}

bool CommandLine::IsSet(int k) const
{
    return k >= 1 && k <= kCommandLineFields && fields[std::size_t(k - 1)].has_value();
}

void CommandLine::Wipe()
{
    for (std::optional<QString> &field : fields) {
        if (field)
            WipeText(*field);
        // Resetting after the wipe leaves every field unset, so IsSet returns false afterwards.
        field.reset();
    }
}

QString ProgramCommandLine()
{
    return platform::ProgramArguments().join(QLatin1Char(' '));
}

CommandLine ParseCommandLine(const QString &text)
{
    CommandLine line;
    QString rest = TrimBlanks(text);
    if (rest.isEmpty())
        return line;
    line.empty = false;
    // Example: "a$b$c$d$e$12.5" does not end in "$", so it is a spectator line with fields 1 to 5
    // and a seat value of 12.5.
    line.spectator = !rest.endsWith(QLatin1Char('$'));
    // Each "$" closes one field; with fewer than 13 of them the loop stops early and the later
    // fields stay unset.
    for (int k = 0; k < kCommandLineFields; ++k) {
        const qsizetype end = rest.indexOf(QLatin1Char('$'));
        if (end < 0)
            break;
        line.fields[std::size_t(k)] = rest.left(end);
        rest = rest.mid(end + 1);
        // At k == 4 field 5 has just been cut, so rest starts with the spectator's trailing
        // number.
        if (k == 4 && line.spectator)
            line.seatValue = ReadNumber(rest);
    }
    // Whatever follows the last field taken is overwritten, because it may carry secret text.
    WipeText(rest);
    return line;
}

double ReadNumber(const QString &text)
{
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n && (text.at(i) == QLatin1Char(' ') || text.at(i) == QLatin1Char('\t')))
        ++i;
    QByteArray number;
    if (i < n && (text.at(i) == QLatin1Char('+') || text.at(i) == QLatin1Char('-')))
        number.append(char(text.at(i++).unicode()));
    bool digits = false;
    // Digits on either side of the point count, so ".5" reads 0.5, while "." or "-" alone reads 0.
    while (i < n && IsDigit(text.at(i))) {
        number.append(char(text.at(i++).unicode()));
        digits = true;
    }
    if (i < n && text.at(i) == QLatin1Char('.')) {
        number.append('.');
        ++i;
        while (i < n && IsDigit(text.at(i))) {
            number.append(char(text.at(i++).unicode()));
            digits = true;
        }
    }
    if (!digits)
        return 0;
    // An exponent counts only when digits follow it.
    if (i < n && (text.at(i) == QLatin1Char('e') || text.at(i) == QLatin1Char('E'))) {
        qsizetype j = i + 1;
        QByteArray exponent("e");
        if (j < n && (text.at(j) == QLatin1Char('+') || text.at(j) == QLatin1Char('-')))
            exponent.append(char(text.at(j++).unicode()));
        if (j < n && IsDigit(text.at(j))) {
            while (j < n && IsDigit(text.at(j)))
                exponent.append(char(text.at(j++).unicode()));
            number.append(exponent);
        }
    }
    bool ok = false;
    const double value = number.toDouble(&ok);
    // An exponent that overflows, such as "1e999", gives an infinite value and therefore 0.
    return ok && std::isfinite(value) ? value : 0;
}

std::optional<int> ReadPort(const QString &text)
{
    const QString digits = TrimBlanks(text);
    // At most five characters keeps the value below 100000, so the int cannot overflow. Leading
    // zeros pass, so "00080" is 80.
    if (digits.isEmpty() || digits.size() > 5)
        return std::nullopt;
    int port = 0;
    for (const QChar c : digits) {
        if (!IsDigit(c))
            return std::nullopt;
        port = port * 10 + (c.unicode() - '0');
    }
    if (port < 1 || port > 65535)
        return std::nullopt;
    return port;
}

bool IsDottedIPv4(const QString &text)
{
    const QStringList parts = text.split(QLatin1Char('.'));
    if (parts.size() != 4)
        return false;
    for (const QString &part : parts) {
        if (part.isEmpty() || part.size() > 3)
            return false;
        int value = 0;
        for (const QChar c : part) {
            if (!IsDigit(c))
                return false;
            value = value * 10 + (c.unicode() - '0');
        }
        if (value > 255)
            return false;
    }
    return true;
}

int ReadConnectionMode(const CommandLine &line)
{
    // A 16-bit field: an unset or empty field is 0; a whole number in its range keeps its
    // value; any other text is no mode at all.
    const QString text = TrimBlanks(line.Field(6));
    if (text.isEmpty())
        return kProxyTypeDirect;
    qsizetype i = text.startsWith(QLatin1Char('-')) || text.startsWith(QLatin1Char('+')) ? 1 : 0;
    // A bare sign or more than five digits gives no mode, so toInt below never sees text outside
    // int range.
    if (i == text.size() || text.size() - i > 5)
        return kNoConnectionMode;
    for (; i < text.size(); ++i) {
        if (!IsDigit(text.at(i)))
            return kNoConnectionMode;
    }
    const int mode = text.toInt();
    // Example: "-5" returns -5, a mode that makes no connection; "99999" exceeds 32767 and gives
    // kNoConnectionMode.
    return mode >= -32768 && mode <= 32767 ? mode : kNoConnectionMode;
}

std::optional<CommandLineProblem> CheckCommandLine(const CommandLine &line)
{
    // The checks run in order and the first failure is returned; its reason names a field but
    // never the field's value.
    auto problem = [](const char *message, const char *why) {
        return CommandLineProblem{QString::fromUtf8(message), QString::fromLatin1(why)};
    };
    const QString account = line.Field(1);
    if (!SingleByteOnly(account))
        return problem("帐号只能使用单字节字符，无法登录！",
                       "the account name (field 1) has characters that are not single-byte");
    // Sizes are counted in characters, which match bytes because the single-byte check passed
    // first.
    if (account.size() > kAccountBytes)
        return problem("帐号超过16个字节，无法登录！",
                       "the account name (field 1) is longer than 16 bytes");
    const QString credential = line.Field(2);
    if (!SingleByteOnly(credential))
        return problem("登录密码只能使用单字节字符，无法登录！",
                       "the credential (field 2) has characters that are not single-byte");
    if (credential.size() > kCredentialBytes)
        return problem("登录密码超过228个字节，无法登录！",
                       "the credential (field 2) is longer than 228 bytes");

    const int mode = ReadConnectionMode(line);
    // For any mode other than direct and SOCKS5, the port and proxy fields are not checked at all.
    if (mode != kProxyTypeDirect && mode != kProxyTypeSocks5)
        return std::nullopt; // no connection is made
    if (!ReadPort(line.Field(4)))
        return problem("服务器端口错误（应为1至65535），无法连接服务器！",
                       "the table server port (field 4) is not a number from 1 to 65535");
    // Direct mode needs only the server port; the addresses and the proxy login below are checked
    // for SOCKS5 only.
    if (mode != kProxyTypeSocks5)
        return std::nullopt;
    if (!IsDottedIPv4(line.Field(3)))
        return problem("服务器地址错误（应为四段0至255的数字），无法通过代理连接！",
                       "the table server address (field 3) is not a dotted IPv4 address, which "
                       "the SOCKS5 proxy needs");
    if (!IsDottedIPv4(line.Field(7)))
        return problem("代理服务器地址错误（应为四段0至255的数字），无法连接代理服务器！",
                       "the proxy address (field 7) is not a dotted IPv4 address");
    if (!ReadPort(line.Field(8)))
        return problem("代理服务器端口错误（应为1至65535），无法连接代理服务器！",
                       "the proxy port (field 8) is not a number from 1 to 65535");
    const QString user = line.Field(9);
    if (!SingleByteOnly(user))
        return problem("代理用户名只能使用单字节字符，无法连接代理服务器！",
                       "the proxy user name (field 9) has characters that are not single-byte");
    if (user.size() > kProxyTextBytes)
        return problem("代理用户名超过255个字节，无法连接代理服务器！",
                       "the proxy user name (field 9) is longer than 255 bytes");
    const QString password = line.Field(10);
    if (!SingleByteOnly(password))
        return problem("代理密码只能使用单字节字符，无法连接代理服务器！",
                       "the proxy password (field 10) has characters that are not single-byte");
    if (password.size() > kProxyTextBytes)
        return problem("代理密码超过255个字节，无法连接代理服务器！",
                       "the proxy password (field 10) is longer than 255 bytes");
    return std::nullopt;
}

std::optional<QString> CommandLineRefusal(const CommandLine &line)
{
    const std::optional<CommandLineProblem> problem = CheckCommandLine(line);
    if (!problem)
        return std::nullopt;
    // Only the message box text is passed on; the reason for the administrator is dropped.
    return problem->message;
}

void WipeText(QString &text)
{
    // When another copy shares the buffer, only our copy is replaced and the shared buffer is left
    // untouched; an unshared buffer is overwritten in place before clear drops it.
    if (!text.isEmpty() && !text.isDetached())
        text = QString(); // another copy owns the buffer; drop only ours
    else
        text.fill(QChar(u'\0'));
    text.clear();
}

// Expects a line that passed CheckCommandLine. A port field that was not checked for the mode and
// does not read as a port is stored as 0.
void ApplyCommandLine(const CommandLine &line)
{
    g_bSpectator = line.spectator;
    g_Seats[0].Name = line.Field(1);
    g_ServerAddr.Host = line.Field(3);
    g_ServerAddr.Port = ReadPort(line.Field(4)).value_or(0);
    g_nProxyType = ReadConnectionMode(line);
    g_ProxyAddr.Host = line.Field(7);
    g_ProxyAddr.Port = ReadPort(line.Field(8)).value_or(0);
    g_ProxyLogin.User = line.Field(9);
    g_ProxyLogin.Password = line.Field(10);
    // Both lengths are clamped to 255 to fit one byte; a checked SOCKS5 line is already within
    // that limit.
    g_ProxyLogin.UserLen = std::uint8_t(std::min<qsizetype>(g_ProxyLogin.User.size(), 255));
    g_ProxyLogin.PassLen = std::uint8_t(std::min<qsizetype>(g_ProxyLogin.Password.size(), 255));
    // Field 11 is read as a number, so "1", " 1.0" and "1abc" all turn the own caption on.
    g_bOwnCaption = ReadNumber(line.Field(11)) == 1;
    g_sLobbyCaption = g_bOwnCaption ? line.Field(12) : kBuiltInLobbyCaption;
    g_sCaption = line.Field(13);
    // Only a spectator line carries a seat value; otherwise the record's current value stays.
    if (line.spectator)
        g_PlayerInfo[0].SeatValue = line.seatValue;
}
