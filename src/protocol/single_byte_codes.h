#pragma once
// Texts that go on the wire one byte per character (the account name and credential of the
// login block, the SOCKS5 user name and password): each character as its single-byte code of
// code page 936.
#include <QString>

#include <optional>
#include <string>

// The single-byte codes of text, one per character; empty when a character has no single-byte
// code (a double-byte character, or one outside the code page), since it could not be written
// without changing what the peer reads.
std::optional<std::string> SingleByteCodes(const QString &text);
