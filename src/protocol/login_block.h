#pragma once
// The login block: instruction 18 with the account name and the credential, built once at
// start-up and sent straight to the socket once the link stands. A reconnection turns it into
// the reconnect block (instruction 28 with the reconnect tag and the thread number), which it
// stays for the rest of that table; leaving the table turns it back, so that every table is
// logged in to with 18 and reconnected with its own tag and thread number.
#include "protocol/instruction_block.h"

#include <QString>

#include <array>
#include <cstdint>

inline constexpr int kLoginAccountFirst = 16;
inline constexpr int kLoginAccountLast = 31; // 16 bytes
inline constexpr int kLoginCredentialFirst = 32;
inline constexpr int kLoginCredentialLast = 259; // 228 bytes, up to the reconnect tag

// The reconnect tag of the last received block but a reconnection reply, and the thread number.
inline std::array<std::uint8_t, 2> g_ReconnectTag{};
inline std::int32_t g_nThreadNo = 0;

// The block sent at every connection: the login, or the reconnect block once rewritten.
inline InstructionBlock g_LoginBlock{};

enum class LoginBlockResult {
    Built,
    AccountTooLong,    // more than 16 bytes
    CredentialTooLong, // more than 228 bytes
    NotSingleByte,     // a character of either field has no single-byte code
};

// Builds g_LoginBlock from the command line's account name and credential, one byte per
// character. A value that cannot be written whole is refused (the block is left all 0, so no
// part of the credential stays in it); the caller turns the refusal into a message. Nothing is
// written past byte 271.
LoginBlockResult BuildLoginBlock(const QString &account, const QString &credential);

// Turns block into the reconnect block: instruction 28, the kept reconnect tag in 260..261 and
// the thread number, lowest byte first, in 268..271. Account and credential stay as they are.
void RewriteAsReconnectBlock(InstructionBlock &block);

// A table has been left: g_LoginBlock is again the block start-up built (instruction 18, the
// account and the credential, every other byte 0), and the reconnect tag and the thread number
// of the table left are forgotten. A block that is no reconnect block (still the login, or
// never built) is left as it is.
void RestoreLoginBlock();
