#include "platform/CodePage.h"

#include <algorithm>
#include <iterator>
#include <map>
#include <string>
#include <string_view>

#include "platform/CharBoundary.h"

namespace qor {

namespace {

constexpr const char* Windows1252 = "Windows-1252";
constexpr const char* Gbk = "GBK";
constexpr const char* Big5 = "Big5";

struct CharsetCodePage {
    int charset;
    const char* codePage;
};

// Character sets whose code page Qt can convert; the others fall back to Windows-1252.
constexpr CharsetCodePage CharsetCodePages[] = {
    {AnsiCharset, Windows1252}, {77, "macintosh"},     {128, "Shift_JIS"},    {129, "windows-949"},
    {Gb2312Charset, Gbk},       {136, "Big5"},         {161, "windows-1253"}, {162, "windows-1254"},
    {163, "windows-1258"},      {177, "windows-1255"}, {178, "windows-1256"}, {186, "windows-1257"},
    {204, "windows-1251"},      {222, "windows-874"},  {238, "windows-1250"},
};

template <typename Converter>
Converter& cachedConverter(const char* codePage) {
    thread_local std::map<std::string, Converter, std::less<>> converters;
    auto found = converters.find(std::string_view(codePage));
    if (found == converters.end())
        found = converters.emplace(codePage, Converter(codePage, QStringConverter::Flag::Stateless)).first;
    found->second.resetState();
    return found->second;
}

}  // namespace

bool isAscii(std::string_view bytes) {
    return std::all_of(bytes.begin(), bytes.end(),
                       [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

QStringDecoder& cachedDecoder(const char* codePage) {
    return cachedConverter<QStringDecoder>(codePage);
}

QStringEncoder& cachedEncoder(const char* codePage) {
    return cachedConverter<QStringEncoder>(codePage);
}

const char* codePageName(int lang, int charset) {
    if (lang == 1 || lang == 2) return Gbk;
    auto found = std::find_if(std::begin(CharsetCodePages), std::end(CharsetCodePages),
                              [charset](const CharsetCodePage& entry) { return entry.charset == charset; });
    return found == std::end(CharsetCodePages) ? Windows1252 : found->codePage;
}

namespace {

QString codePageText(std::string_view bytes, int lang, int charset) {
    if (isAscii(bytes)) return QString::fromLatin1(bytes.data(), static_cast<qsizetype>(bytes.size()));
    QStringDecoder& decoder = cachedDecoder(codePageName(lang, charset));
    QByteArray input(bytes.data(), static_cast<qsizetype>(bytes.size()));
    if (!decoder.isValid()) return QString::fromLatin1(input);  // a Qt without the code page: keep the bytes
    // The converter silently holds back a lead byte at the very end, waiting for its second byte; a closing
    // NUL makes a text cut inside a double-byte character end in U+FFFD instead of losing that byte.
    input.append('\0');
    QString text = decoder(input);
    if (!text.isEmpty() && text.back() == QChar(0)) text.chop(1);
    return text;
}

}  // namespace

QString toQString(std::string_view bytes, int lang, int charset) {
    size_t open = bytes.find(kNameSpanOpen);
    if (open == std::string_view::npos) return codePageText(bytes, lang, charset);
    QString text;
    while (open != std::string_view::npos) {
        const size_t close = bytes.find(kNameSpanClose, open + 1);
        if (close == std::string_view::npos) break;
        const std::string_view name = bytes.substr(open + 1, close - open - 1);
        text += codePageText(bytes.substr(0, open), lang, charset);
        text += QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size()));
        bytes.remove_prefix(close + 1);
        open = bytes.find(kNameSpanOpen);
    }
    return text + codePageText(bytes, lang, charset);
}

std::string withoutNameMarks(std::string text) {
    std::erase_if(text, [](char c) { return c == kNameSpanOpen || c == kNameSpanClose; });
    return text;
}

const char* logCodePageName(int lang, int charset) {
    return lang == 2 ? Big5 : codePageName(lang, charset);
}

namespace {

// Model bytes of one code page in another; UTF-8 when the other cannot hold every character.
std::string recoded(std::string_view bytes, const char* from, const char* to) {
    if (isAscii(bytes)) return std::string(bytes);
    QStringDecoder& decoder = cachedDecoder(from);
    const QString text = decoder(QByteArrayView(bytes.data(), static_cast<qsizetype>(bytes.size())));
    QStringEncoder& encoder = cachedEncoder(to);
    if (!decoder.isValid() || !encoder.isValid()) return std::string(bytes);
    const QByteArray encoded = encoder(text);
    // A character the code page lacks comes out as SUB (or "?"); no byte of a double-byte code is either.
    if (encoder.hasError() || encoded.count('\x1A') != text.count(QChar(0x1A)) ||
        encoded.count('?') != text.count(QChar('?')))
        return text.toUtf8().toStdString();
    return encoded.toStdString();
}

}  // namespace

std::string inLogCodePage(std::string text, int lang, int charset) {
    return inLogFileCodePage(std::move(text), lang, logCodePageName(lang, charset), charset);
}

std::string inLogFileCodePage(std::string text, int lang, const char* to, int charset) {
    const char* from = codePageName(lang, charset);
    if (std::string_view(from) == to || isAscii(text)) return withoutNameMarks(std::move(text));
    std::string logged;
    std::string_view rest(text);
    for (size_t open = rest.find(kNameSpanOpen); open != std::string_view::npos;
         open = rest.find(kNameSpanOpen)) {
        const size_t close = rest.find(kNameSpanClose, open + 1);
        if (close == std::string_view::npos) break;
        logged += recoded(rest.substr(0, open), from, to);
        logged += rest.substr(open + 1, close - open - 1);  // a name as the system spells it
        rest.remove_prefix(close + 1);
    }
    return withoutNameMarks(logged + recoded(rest, from, to));
}

namespace {

// The bytes of UTF-8 characters of two to four bytes from `at` to the next byte below 0x80 (or the end),
// when those bytes are all such characters; else 0. A log file holds UTF-8 where its code page lacks a
// character, and a name as the system spells it.
size_t utf8RunAt(std::string_view bytes, size_t at) {
    size_t end = at;
    while (end < bytes.size() && static_cast<unsigned char>(bytes[end]) >= 0x80) ++end;
    const std::string_view run = bytes.substr(0, end);
    for (size_t i = at; i < end;) {
        const size_t length = Utf8At(run, i);
        if (length == 0) return 0;
        i += length;
    }
    return end - at;
}

}  // namespace

const char* ChineseCodePageOf(std::string_view bytes) {
    // Big5 has no lead byte below 0xA1 and no second byte from 0x80 to 0xA0: a character with either is
    // GBK (the traditional characters GBK adds to GB2312 among them). A second byte below 0x7F after a lead
    // byte from 0xA1 is how about four in ten Big5 characters are written and no GB2312 character is.
    // Runs of UTF-8 characters count for neither.
    bool gbkOnly = false;
    bool big5Like = false;
    bool paired = false;
    for (size_t at = 0; at < bytes.size() && !gbkOnly;) {
        const auto lead = static_cast<unsigned char>(bytes[at]);
        if (lead < 0x80) {
            ++at;
            continue;
        }
        if (const size_t utf8 = utf8RunAt(bytes, at)) {
            at += utf8;
            continue;
        }
        if (lead == 0x80 || lead == 0xFF || at + 1 == bytes.size()) {
            ++at;
            continue;
        }
        const auto trail = static_cast<unsigned char>(bytes[at + 1]);
        at += 2;
        paired = true;
        if (lead <= 0xA0 || (trail >= 0x80 && trail <= 0xA0)) {
            gbkOnly = true;
        } else if (trail >= 0x40 && trail <= 0x7E) {
            big5Like = true;
        }
    }
    if (!paired) return nullptr;
    return big5Like && !gbkOnly ? Big5 : Gbk;
}

std::string fromQString(const QString& text, int lang, int charset) {
    const bool ascii = std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 0x80; });
    if (ascii) return text.toLatin1().toStdString();
    QStringEncoder& encoder = cachedEncoder(codePageName(lang, charset));
    QByteArray bytes = !encoder.isValid() ? text.toLatin1() : QByteArray(encoder(text));
    // The converter marks characters the code page lacks with the control character SUB; a text shows
    // them as "?" (as Windows does), unless the text really held SUB.
    if (!text.contains(QChar(0x1A))) bytes.replace('\x1A', '?');
    return bytes.toStdString();
}

std::string fromQStringAsTyped(const QString& text, int lang, int charset) {
    std::string bytes = fromQString(text, lang, charset);
    if (toQString(bytes, lang, charset) == text) return bytes;
    return kNameSpanOpen + text.toUtf8().toStdString() + kNameSpanClose;
}

bool isValidGbk(std::string_view bytes) {
    for (size_t i = 0; i < bytes.size(); ++i) {
        auto lead = static_cast<unsigned char>(bytes[i]);
        if (lead <= 0x80) continue;
        if (lead == 0xFF || i + 1 == bytes.size()) return false;
        auto trail = static_cast<unsigned char>(bytes[++i]);
        if (trail < 0x40 || trail == 0x7F || trail == 0xFF) return false;
    }
    // The decoder knows which double-byte codes are assigned.
    QStringDecoder& decoder = cachedDecoder(Gbk);
    QString text = decoder(QByteArrayView(bytes.data(), static_cast<qsizetype>(bytes.size())));
    return decoder.isValid() && !decoder.hasError() && !text.contains(QChar::ReplacementCharacter);
}

}  // namespace qor
