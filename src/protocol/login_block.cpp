/*
 * Builds, rewrites and restores the one login block that every connection sends. BuildLoginBlock
 * fills it once from the account and credential. RewriteAsReconnectBlock gives it the kept tag and
 * thread number. After a table is left, RestoreLoginBlock undoes that by clearing every byte
 * outside the account and credential span.
 */
#include "protocol/login_block.h"

#include "protocol/single_byte_codes.h"

#include <algorithm>
#include <cstddef>
#include <optional>
#include <string>

namespace {

constexpr std::size_t kAccountBytes = kLoginAccountLast - kLoginAccountFirst + 1;
constexpr std::size_t kCredentialBytes = kLoginCredentialLast - kLoginCredentialFirst + 1;

// The working copy of the credential is overwritten before its memory is given back.
struct WipedCodes
{
    std::optional<std::string> codes;
    ~WipedCodes()
    {
        if (codes)
            std::fill(codes->begin(), codes->end(), '\0');
    }
};

} // namespace

LoginBlockResult BuildLoginBlock(const QString &account, const QString &credential)
{
    // Cleared first, so every refusal below leaves the block all 0.
    g_LoginBlock = {};
    const std::optional<std::string> name = SingleByteCodes(account);
    // The destructor zeroes the credential's codes on every return path, refusals included.
    const WipedCodes secret{SingleByteCodes(credential)};
    if (!name || !secret.codes)
        return LoginBlockResult::NotSingleByte;
    if (name->size() > kAccountBytes)
        return LoginBlockResult::AccountTooLong;
    if (secret.codes->size() > kCredentialBytes)
        return LoginBlockResult::CredentialTooLong;

    g_LoginBlock[kInstrByte] = InstrLogin;
    std::copy(name->begin(), name->end(), g_LoginBlock.Bytes.begin() + kLoginAccountFirst);
    std::copy(secret.codes->begin(), secret.codes->end(),
              g_LoginBlock.Bytes.begin() + kLoginCredentialFirst);
    return LoginBlockResult::Built;
}

void RewriteAsReconnectBlock(InstructionBlock &block)
{
    block[kInstrByte] = InstrReconnect;
    block[kReconnectTagByte] = g_ReconnectTag[0];
    block[kReconnectTagByte + 1] = g_ReconnectTag[1];
    WriteLE32(block, kThreadNoByte, g_nThreadNo);
}

void RestoreLoginBlock()
{
    g_ReconnectTag = {};
    g_nThreadNo = 0;
    if (g_LoginBlock[kInstrByte] != InstrReconnect)
        return;
    for (std::size_t i = 0; i < g_LoginBlock.Bytes.size(); ++i) {
        // Keeps bytes 16..259, the account and the credential; everything else, the instruction
        // byte included, is cleared before 18 is set again.
        if (i < std::size_t(kLoginAccountFirst) || i > std::size_t(kLoginCredentialLast))
            g_LoginBlock.Bytes[i] = 0;
    }
    g_LoginBlock[kInstrByte] = InstrLogin;
}
