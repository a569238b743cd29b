#include "model/TextInput.h"

#include <QStringDecoder>

#include <algorithm>
#include <cstring>

#include "model/FileRoadTexts.h"
#include "model/TextFields.h"
#include "model/UnitLang.h"
#include "platform/CodePage.h"
#include "platform/SystemReason.h"

namespace qor {

namespace {

// A text holds at most one control character (besides the line ends and blanks) in this many bytes.
constexpr size_t kTextControlShare = 100;
// UTF-16 without a mark is known by its plain characters: at least one code unit in this many has a zero
// byte on one side, and the other side holds at most one zero byte for this many on the first.
constexpr size_t kUtf16PlainShare = 2;
constexpr size_t kUtf16OtherSideShare = 8;
constexpr size_t kChangedLinesKept = 3;

bool StartsWith(std::string_view bytes, std::string_view mark) {
    return bytes.substr(0, mark.size()) == mark;
}

// Whether the bytes are UTF-8 as it stands (shortest forms, no surrogates, nothing beyond U+10FFFF).
bool IsUtf8(std::string_view bytes) {
    const auto* at = reinterpret_cast<const unsigned char*>(bytes.data());
    const unsigned char* end = at + bytes.size();
    while (at < end) {
        const unsigned char lead = *at;
        if (lead < 0x80) {
            ++at;
            continue;
        }
        size_t trail = 0;
        unsigned char low = 0x80, high = 0xBF;  // the range of the first trailing byte
        if (lead >= 0xC2 && lead <= 0xDF) {
            trail = 1;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            trail = 2;
            if (lead == 0xE0) low = 0xA0;
            if (lead == 0xED) high = 0x9F;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            trail = 3;
            if (lead == 0xF0) low = 0x90;
            if (lead == 0xF4) high = 0x8F;
        } else {
            return false;
        }
        if (static_cast<size_t>(end - at) <= trail) return false;
        if (at[1] < low || at[1] > high) return false;
        for (size_t k = 2; k <= trail; ++k)
            if (at[k] < 0x80 || at[k] > 0xBF) return false;
        at += trail + 1;
    }
    return true;
}

// The byte order that the zero bytes of a UTF-16 text without a mark show; CodePage when they show none.
TTextEncoding Utf16ByZeros(std::string_view bytes) {
    if (bytes.size() < 2 || bytes.size() % 2 != 0) return TTextEncoding::CodePage;
    size_t zerosLow = 0, zerosHigh = 0;  // zero bytes at even (LE high-order would be odd) places
    for (size_t i = 0; i + 1 < bytes.size(); i += 2) {
        zerosLow += bytes[i] == '\0';
        zerosHigh += bytes[i + 1] == '\0';
    }
    const size_t units = bytes.size() / 2;
    if (zerosHigh * kUtf16PlainShare >= units && zerosLow * kUtf16OtherSideShare <= zerosHigh)
        return TTextEncoding::Utf16Le;
    if (zerosLow * kUtf16PlainShare >= units && zerosHigh * kUtf16OtherSideShare <= zerosLow)
        return TTextEncoding::Utf16Be;
    return TTextEncoding::CodePage;
}

// The text of the lines that the stored code page changed, noted in the input.
void NoteChangedLines(const QString& wide, const std::string& stored, int lang, TTextInput& input) {
    const QStringView whole(wide);
    size_t line = 1;
    size_t storedStart = 0;
    qsizetype start = 0;
    while (start <= whole.size()) {
        qsizetype end = start;
        while (end < whole.size() && whole[end] != u'\r' && whole[end] != u'\n') ++end;
        size_t storedEnd = stored.find_first_of("\r\n", storedStart);
        if (storedEnd == std::string::npos) storedEnd = stored.size();
        const std::string_view storedLine = std::string_view(stored).substr(storedStart, storedEnd - storedStart);
        if (toQString(storedLine, lang) != whole.mid(start, end - start)) {
            ++input.ChangedLineCount;
            if (input.FirstChangedLines.size() < kChangedLinesKept)
                input.FirstChangedLines.push_back({line, std::string(storedLine)});
        }
        if (end >= whole.size()) break;
        const qsizetype next = end + (whole[end] == u'\r' && end + 1 < whole.size() && whole[end + 1] == u'\n' ? 2 : 1);
        storedEnd += next - end;
        start = next;
        storedStart = storedEnd;
        ++line;
    }
}

// The decoded text into the stored code page; lines that lose characters are noted.
void StoreWide(const QString& wide, int lang, TTextInput& input) {
    input.Text = fromQString(wide, lang);
    if (toQString(input.Text, lang) != wide) NoteChangedLines(wide, input.Text, lang, input);
}

bool DecodeWide(std::string_view bytes, QStringConverter::Encoding encoding, QString& wide) {
    QStringDecoder decoder(encoding, QStringConverter::Flag::Stateless);
    wide = decoder.decode(QByteArrayView(bytes.data(), static_cast<qsizetype>(bytes.size())));
    return !decoder.hasError();
}

// The decoded text stored in the language's code page, or (systemSpelling) in UTF-8 as the system spells
// file names, where nothing is lost.
TTextInputStatus DecodeTextAs(std::string bytes, TTextInput& input, int lang, bool systemSpelling);

}  // namespace

TTextInputStatus ReadTextInput(const std::string& fileName, TTextInput& input) {
    return ReadTextInput(fileName, input, CurrentLang);
}

TTextInputStatus ReadTextInputBytes(const std::string& fileName, std::string& bytes, TTextInput& input) {
    input = TTextInput{};
    input.Opening = ReadWholeFile(fileName, bytes, input.Error, {.MayBeEmpty = true});
    return input.Opening == TReadOpeningStatus::Opened ? TTextInputStatus::Read
                                                       : TTextInputStatus::Unreadable;
}

TTextInputStatus ReadTextInput(const std::string& fileName, TTextInput& input, int lang) {
    std::string bytes;
    if (ReadTextInputBytes(fileName, bytes, input) != TTextInputStatus::Read)
        return TTextInputStatus::Unreadable;
    return DecodeTextInput(std::move(bytes), input, lang);
}

TTextInputStatus DecodeTextInput(std::string bytes, TTextInput& input, int lang) {
    return DecodeTextAs(std::move(bytes), input, lang, false);
}

TTextInputStatus ReadTextInputAsFileNames(const std::string& fileName, TTextInput& input, int lang) {
    std::string bytes;
    if (ReadTextInputBytes(fileName, bytes, input) != TTextInputStatus::Read)
        return TTextInputStatus::Unreadable;
    return DecodeTextAs(std::move(bytes), input, lang, true);
}

namespace {

TTextInputStatus DecodeTextAs(std::string bytes, TTextInput& input, int lang, bool systemSpelling) {
    input = TTextInput{};
    if (bytes.empty()) return TTextInputStatus::Empty;
    const std::string_view view(bytes);
    QString wide;
    bool decoded = true;
    if (StartsWith(view, "\xEF\xBB\xBF")) {
        input.Encoding = TTextEncoding::Utf8;
        input.HadMark = true;
        decoded = DecodeWide(view.substr(3), QStringConverter::Utf8, wide);
    } else if (StartsWith(view, "\xFF\xFE") || StartsWith(view, "\xFE\xFF")) {
        const bool little = view[0] == '\xFF';
        input.Encoding = little ? TTextEncoding::Utf16Le : TTextEncoding::Utf16Be;
        input.HadMark = true;
        // An odd last byte is no character.
        const std::string_view units = view.substr(2, (view.size() - 2) / 2 * 2);
        decoded = DecodeWide(units, little ? QStringConverter::Utf16LE : QStringConverter::Utf16BE, wide);
    } else if (std::memchr(view.data(), '\0', view.size()) != nullptr) {
        // The whole code units tell the byte order; an odd last byte is a broken character at the end of a
        // text, shown as such (the line that holds it is noted as changed), not a reason to refuse the text.
        const std::string_view units = view.substr(0, view.size() / 2 * 2);
        input.Encoding = Utf16ByZeros(units);
        if (input.Encoding == TTextEncoding::CodePage) return TTextInputStatus::NotText;
        decoded = DecodeWide(units, input.Encoding == TTextEncoding::Utf16Le ? QStringConverter::Utf16LE
                                                                             : QStringConverter::Utf16BE,
                             wide);
        if (units.size() != view.size()) wide += QChar::ReplacementCharacter;
    } else if (!isAscii(view) && IsUtf8(view)) {
        input.Encoding = TTextEncoding::Utf8;
        decoded = DecodeWide(view, QStringConverter::Utf8, wide);
    } else if (systemSpelling && !isAscii(view)) {
        // Text of the language's code page, spelt as the system spells names.
        input.Text = toQString(bytes, lang).toUtf8().toStdString();
    } else {
        input.Text = std::move(bytes);
    }
    if (!decoded) return TTextInputStatus::NotText;
    if (input.Encoding != TTextEncoding::CodePage) {
        if (wide.contains(QChar(0))) return TTextInputStatus::NotText;
        if (systemSpelling)
            input.Text = wide.toUtf8().toStdString();
        else
            StoreWide(wide, lang, input);
        if (input.Text.empty()) return TTextInputStatus::Empty;
    }
    if (!IsTextBytes(input.Text)) {
        input.Text.clear();
        return TTextInputStatus::NotText;
    }
    return TTextInputStatus::Read;
}

}  // namespace

bool IsTextBytes(std::string_view bytes) {
    if (std::memchr(bytes.data(), '\0', bytes.size()) != nullptr) return false;
    // The control characters that no text holds, counted in blocks whose counts fit a byte, so that the
    // compiler counts many bytes at once.
    constexpr size_t kBlock = 255;
    size_t foreign = 0;
    for (size_t at = 0; at < bytes.size(); at += kBlock) {
        const size_t end = std::min(bytes.size(), at + kBlock);
        uint8_t count = 0;
        for (size_t i = at; i < end; ++i) {
            const auto c = static_cast<uint8_t>(bytes[i]);
            count += static_cast<uint8_t>((c < 32) - (c >= '\t' && c <= '\r') - (c == '\x1A'));
        }
        foreign += count;
    }
    return foreign * kTextControlShare <= bytes.size();
}

std::vector<std::string_view> SplitTextLines(std::string_view text, bool endedOnly) {
    std::vector<std::string_view> lines;
    size_t start = 0;
    const char* data = text.data();
    const size_t size = text.size();
    // The next line feed is looked for once and kept, so that a text whose lines end with CR alone is not
    // searched to its end for every line.
    size_t lf = 0;
    bool lfKnown = false;
    while (start < size) {
        if (!lfKnown || lf < start) {
            const void* lineFeed = std::memchr(data + start, '\n', size - start);
            lf = lineFeed ? static_cast<size_t>(static_cast<const char*>(lineFeed) - data) : size;
            lfKnown = true;
        }
        const void* carriageReturn = std::memchr(data + start, '\r', lf - start);
        size_t end =
            carriageReturn ? static_cast<size_t>(static_cast<const char*>(carriageReturn) - data) : lf;
        if (end == size && endedOnly) break;
        lines.push_back(text.substr(start, end - start));
        if (end < size && data[end] == '\r' && end + 1 < size && data[end + 1] == '\n') ++end;
        start = end + 1;
    }
    return lines;
}

void LoneCarriageReturnsToLineFeeds(std::string& text) {
    for (size_t at = text.find('\r'); at != std::string::npos; at = text.find('\r', at + 1))
        if (at + 1 == text.size() || text[at + 1] != '\n') text[at] = '\n';
}

std::string TextInputRefusal(TTextInputStatus status, const std::string& fileName, const TTextInput& input) {
    auto text = [](int key) { return LangText(CurrentLang, LangSection::Label, key); };
    switch (status) {
        case TTextInputStatus::Read:
            return {};
        case TTextInputStatus::Unreadable:
            return ReadOpeningMessage(input.Opening, input.Error, fileName);
        case TTextInputStatus::Empty:
            return FillTextArgs(text(kTextInputEmptyKey), {ShownFileName(fileName)});
        case TTextInputStatus::NotText:
            return FillTextArgs(text(kTextInputNotTextKey), {ShownFileName(fileName)});
    }
    return {};
}

std::string TextInputChangedNotice(const std::string& fileName, const TTextInput& input) {
    if (input.ChangedLineCount == 0 || input.FirstChangedLines.empty()) return {};
    const TChangedTextLine& first = input.FirstChangedLines.front();
    return FillTextArgs(LangText(CurrentLang, LangSection::Label, kTextInputChangedKey),
                        {ShownFileName(fileName), std::to_string(input.ChangedLineCount), std::to_string(first.Line),
                         first.Text});
}

}  // namespace qor
