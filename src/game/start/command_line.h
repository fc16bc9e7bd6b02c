#pragma once
// The lobby's command line: up to 13 fields, each ended by "$" (account name, credential, server
// address, server port, table text, connection mode, proxy address, proxy port, proxy user,
// proxy password, caption switch, lobby caption, window caption). A line whose last character
// is not "$" opens the table for a spectator: fields 1 to 5 followed by a number, the seat value.
//
// The parsed line holds the credential and the proxy password: callers wipe it (Wipe) once the
// values are taken, and never log or show it.
#include <QString>

#include <array>
#include <optional>

inline constexpr int kCommandLineFields = 13;

struct CommandLine
{
    bool empty = true; // the trimmed line was empty
    bool spectator = false;
    std::array<std::optional<QString>, kCommandLineFields> fields{}; // unset: nullopt
    double seatValue = 0; // a spectator's trailing number

    // Field k (1-based) or the empty text when unset.
    QString Field(int k) const;
    bool IsSet(int k) const;
    // Overwrites and drops every field.
    void Wipe();
};

// The program's command line as the lobby gives it: the arguments after the program's name,
// joined by blanks (the lobby passes it as one argument).
QString ProgramCommandLine();

// Cuts the fields from the line, trimmed of blanks.
CommandLine ParseCommandLine(const QString &line);

// A number read the lobby's way: leading blanks skipped, reading stops at the first character
// that cannot continue a number; nothing readable is 0.
double ReadNumber(const QString &text);

// A port: a whole decimal number 1..65535 (blanks around it allowed).
std::optional<int> ReadPort(const QString &text);

// Four decimal parts 0..255 separated by ".".
bool IsDottedIPv4(const QString &text);

// The connection mode of field 6 (0 direct, 5 SOCKS5; unset or empty 0); a field that is not
// a whole 16-bit number gives kNoConnectionMode. Every mode but 0 and 5 makes no connection.
inline constexpr int kNoConnectionMode = -1;
int ReadConnectionMode(const CommandLine &line);

// Why the line cannot be used, as the text of the message box that refuses it; nothing when
// it can. Checked before anything is built or sent: the account name (16 bytes) and the
// credential (228 bytes) must fit the login block with single-byte characters; in direct and
// proxy mode the server port must be 1..65535; in proxy mode the server and proxy addresses
// must be dotted IPv4, the proxy port 1..65535 and the proxy user and password at most 255
// single-byte characters. The texts never contain a field's value.
std::optional<QString> CommandLineRefusal(const CommandLine &line);

// The same check with why in plain words for the administrator, as well as the message.
struct CommandLineProblem
{
    QString message;
    QString why; // names the field, never its value
};
std::optional<CommandLineProblem> CheckCommandLine(const CommandLine &line);

// Overwrites the text's characters before dropping it (best effort: copies that share its
// buffer are left to their owners).
void WipeText(QString &text);

// Stores an accepted line: the account name into g_Seats(0), the connection settings
// (state/connection_settings.h), g_bSpectator and a spectator's seat value, which becomes the
// local player's g_PlayerInfo(0).SeatValue until a player block overwrites it. The lobby
// caption is field 12 under the own-caption switch, else the built-in one. The credential is
// not stored: the caller takes it from the line for the login block.
void ApplyCommandLine(const CommandLine &line);
