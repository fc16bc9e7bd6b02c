/*
 * Builds and reads the fixed-size blocks that test peers exchange with the client. MakeBlock
 * starts every builder from kBlockSize zero bytes with the instruction at offset 3, and the
 * builders then lay fields at fixed offsets through PutByte, PutLe32 and PutBytes, which drop any
 * byte that falls outside the block. InstructionOf and Le32At read fields back. ParseBlockSpec
 * turns a text of blank-separated items into a block, lexing it with Tokens and Number, and
 * reports its first failure through an optional error string.
 */
#include "blocks.h"

#include <QChar>
#include <QFile>
#include <QLatin1Char>
#include <QLatin1String>
#include <QStringList>

#include <cstddef>

namespace peers {

// Items are written after the instruction byte, in order, so an item at offset 3 replaces the
// instruction.
QByteArray MakeBlock(int instruction, std::initializer_list<std::pair<int, int>> bytes)
{
    QByteArray block(kBlockSize, '\0');
    PutByte(block, 3, instruction);
    for (const auto &[offset, value] : bytes)
        PutByte(block, offset, value);
    return block;
}

// Offsets outside the block are ignored, so a field running past the end is cut rather than
// growing the block; only the low 8 bits are kept, so 300 becomes 44 and -1 becomes 255.
void PutByte(QByteArray &block, int offset, int value)
{
    if (offset >= 0 && offset < block.size())
        block[offset] = static_cast<char>(value & 0xFF);
}

// Low byte first: 0x12345678 at offset 96 puts 0x78 at 96 and 0x12 at 99.
void PutLe32(QByteArray &block, int offset, std::uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        PutByte(block, offset + i, static_cast<int>((value >> (8 * i)) & 0xFF));
}

void PutBytes(QByteArray &block, int offset, const QByteArray &bytes)
{
    for (int i = 0; i < bytes.size(); ++i)
        PutByte(block, offset + i, static_cast<unsigned char>(bytes[i]));
}

// Gives -1 when the block is too short to hold offset 3; otherwise the byte is read unsigned,
// 0..255.
int InstructionOf(const QByteArray &block)
{
    return block.size() > 3 ? static_cast<unsigned char>(block[3]) : -1;
}

std::uint32_t Le32At(const QByteArray &block, int offset)
{
    std::uint32_t v = 0;
    // Walks from the highest byte down, shifting each one in; bytes 78 56 34 12 give 0x12345678,
    // and bytes past the end count as zero.
    for (int i = 3; i >= 0; --i)
        v = v << 8 |
            (offset + i < block.size() ? static_cast<unsigned char>(block[offset + i]) : 0);
    return v;
}

QByteArray LoginReply(int turnSeconds, const QByteArray &pageName, int result,
                      std::uint16_t reconnectTag)
{
    QByteArray block = MakeBlock(18, {{11, turnSeconds}, {15, result}});
    // The page name is cut to 100 bytes, and the reconnect tag is split low byte at 260, high byte
    // at 261.
    PutBytes(block, 16, pageName.left(100));
    PutByte(block, 260, reconnectTag & 0xFF);
    PutByte(block, 261, reconnectTag >> 8);
    return block;
}

QByteArray PlayerInfo(const PlayerInfoFields &f)
{
    QByteArray block = MakeBlock(20, {{6, f.localBit}, {64, 1}, {226, f.seatBit}});
    // Each text is cut to its field's width: the nickname fills 16..47 and the avatar 48..63.
    PutBytes(block, 16, f.nicknameGbk.left(32));
    PutBytes(block, 48, f.avatar.left(16));
    PutLe32(block, 96, f.coins);
    PutBytes(block, 112, f.levelGbk.left(56));
    PutBytes(block, 168, f.account.left(16));
    return block;
}

QByteArray DealBlock(int seatBit, const std::vector<std::uint32_t> &cards, std::uint32_t tag)
{
    QByteArray block = MakeBlock(1, {{6, seatBit}, {8, static_cast<int>(cards.size())}});
    // At most 17 cards are written, at 16, 20, … 80, which stays clear of the tag at 268.
    for (std::size_t i = 0; i < cards.size() && i < 17; ++i)
        PutLe32(block, 16 + 4 * static_cast<int>(i), cards[i]);
    PutLe32(block, 268, tag);
    return block;
}

QByteArray BidTurn(int seatBit)
{
    return MakeBlock(2, {{6, seatBit}});
}

QByteArray VexarReport(int seatBit, int indicatorSuit, int wildRank,
                       std::initializer_list<std::uint32_t> bottom)
{
    QByteArray block = MakeBlock(3, {{6, seatBit}, {14, indicatorSuit}, {15, wildRank}});
    int offset = 16;
    for (const std::uint32_t card : bottom) {
        // The loop stops once the offset passes 32, so at most five bottom cards land, at 16 to
        // 32.
        if (offset > 32)
            break;
        PutLe32(block, offset, card);
        offset += 4;
    }
    return block;
}

QByteArray SeatResult(const SeatResultFields &f)
{
    QByteArray block = MakeBlock(9, {{6, f.seatBit}, {15, f.unit}, {75, f.level}, {90, f.won}});
    // The stake is written high byte first, so 0x01020304 gives bytes 01 02 03 04 at 8..11, unlike
    // the little-endian cards and scores.
    for (int i = 0; i < 4; ++i)
        PutByte(block, 8 + i, static_cast<int>(f.stake >> (8 * (3 - i))));
    PutByte(block, 16, static_cast<int>(f.cards.size()));
    for (std::size_t i = 0; i < f.cards.size() && i < 17; ++i)
        PutLe32(block, 20 + 4 * static_cast<int>(i), f.cards[i]);
    // The subtotal fills 91..98 and the final score 99..106, both low byte first.
    for (int i = 0; i < 8; ++i) {
        PutByte(block, 91 + i, static_cast<int>((f.subtotal >> (8 * i)) & 0xFF));
        PutByte(block, 99 + i, static_cast<int>((f.finalScore >> (8 * i)) & 0xFF));
    }
    return block;
}

QByteArray ReconnectReply(int result)
{
    return MakeBlock(29, {{15, result}});
}

QByteArray PlayReport(int actor, int next, int action, int trick, int type,
                      const std::vector<std::uint32_t> &cards)
{
    QByteArray b = MakeBlock(
        6,
        {{6, actor}, {11, next}, {12, action}, {13, trick}, {17, int(cards.size())}, {18, type}});
    int at = 20;
    // No cap on the card count: PutLe32 drops whatever falls past the end of the block.
    for (const std::uint32_t card : cards) {
        PutLe32(b, at, card);
        at += 4;
    }
    return b;
}

namespace {

// Splits at blanks; "..." keeps blanks inside.
QStringList Tokens(const QString &text, QString *error)
{
    QStringList out;
    QString cur;
    // A quote only toggles the mode and is not kept, so 16=text:"a b" 3=1 yields the tokens
    // 16=text:a b and 3=1.
    bool quoted = false;
    bool any = false;
    for (const QChar ch : text) {
        if (ch == QLatin1Char('"')) {
            quoted = !quoted;
            // Marks the token as started, so an empty "" still yields an empty token.
            any = true;
        } else if (!quoted && ch.isSpace()) {
            if (any)
                out << cur;
            cur.clear();
            any = false;
        } else {
            cur += ch;
            any = true;
        }
    }
    // An unclosed quote sets the error but still returns the tokens gathered.
    if (quoted && error)
        *error = QStringLiteral("unclosed quote");
    if (any)
        out << cur;
    return out;
}

std::optional<long long> Number(const QString &text)
{
    bool ok = false;
    // A 0x or 0X prefix reads hex, so 0X1f is 31; anything else reads as decimal, and a leading
    // minus parses, leaving range checks to the callers.
    const long long v = text.startsWith(QLatin1String("0x"), Qt::CaseInsensitive)
                            ? text.mid(2).toLongLong(&ok, 16)
                            : text.toLongLong(&ok, 10);
    return ok ? std::optional<long long>(v) : std::nullopt;
}

} // namespace

const char *BlockSpecHelp()
{
    return "A block is 272 zero bytes changed by items separated by blanks:\n"
           "  file:PATH        start from the first 272 bytes of a file\n"
           "  N=V              byte N (0..271) = V (0..255; decimal or 0x..)\n"
           "  N=le32:V         bytes N..N+3 = V, little-endian\n"
           "  N=hex:AABBCC     bytes from N on\n"
           "  N=text:\"abc\"     the text's UTF-8 bytes from N on\n"
           "Example: 3=18 11=20 15=1 16=text:\"page\"\n";
}

std::optional<QByteArray> ParseBlockSpec(const QString &spec, QString *error)
{
    QString err;
    const QStringList items = Tokens(spec, &err);
    QByteArray block(kBlockSize, '\0');
    auto fail = [&](const QString &why) -> std::optional<QByteArray> {
        if (error)
            *error = why;
        return std::nullopt;
    };
    if (!err.isEmpty())
        return fail(err);
    for (const QString &item : items) {
        if (item.startsWith(QLatin1String("file:"))) {
            // Replaces the whole block with the file's first kBlockSize bytes, zero-padded when
            // the file is short, so any earlier items are lost.
            QFile f(item.mid(5));
            if (!f.open(QIODevice::ReadOnly))
                return fail(QStringLiteral("cannot read ") + item.mid(5));
            const QByteArray bytes = f.read(kBlockSize);
            block = bytes + QByteArray(kBlockSize - bytes.size(), '\0');
            continue;
        }
        const qsizetype eq = item.indexOf(QLatin1Char('='));
        // Rejects items that have no '=' or that start with one.
        if (eq <= 0)
            return fail(QStringLiteral("not an item: ") + item);
        const std::optional<long long> offset = Number(item.left(eq));
        // Only the start offset is checked; values that run past the end are cut by PutBytes.
        if (!offset || *offset < 0 || *offset >= kBlockSize)
            return fail(QStringLiteral("bad offset: ") + item);
        const int at = static_cast<int>(*offset);
        const QString value = item.mid(eq + 1);
        if (value.startsWith(QLatin1String("le32:"))) {
            const std::optional<long long> v = Number(value.mid(5));
            if (!v || *v < 0 || *v > 0xFFFFFFFFLL)
                return fail(QStringLiteral("bad number: ") + item);
            PutLe32(block, at, static_cast<std::uint32_t>(*v));
        } else if (value.startsWith(QLatin1String("hex:"))) {
            const QByteArray hex = value.mid(4).toLatin1();
            const QByteArray bytes = QByteArray::fromHex(hex);
            // An odd length, or any character that fromHex skips, leaves fewer bytes than half the
            // text's length, and the item fails.
            if (hex.size() % 2 != 0 || bytes.size() * 2 != hex.size())
                return fail(QStringLiteral("bad hex: ") + item);
            PutBytes(block, at, bytes);
        } else if (value.startsWith(QLatin1String("text:"))) {
            // Tokens has already stripped the quotes; the UTF-8 bytes are written with no
            // terminator, and the bytes after them keep their earlier values.
            PutBytes(block, at, value.mid(5).toUtf8());
        } else {
            const std::optional<long long> v = Number(value);
            // A plain value must fit one byte, 0..255.
            if (!v || *v < 0 || *v > 255)
                return fail(QStringLiteral("bad byte: ") + item);
            PutByte(block, at, static_cast<int>(*v));
        }
    }
    return block;
}

} // namespace peers
