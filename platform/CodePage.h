#pragma once
// Conversion of the 8-bit model texts to Qt strings and back, done only where texts meet the widgets.
// The Chinese languages (1 Simplified, 2 Traditional) store their texts in GBK. English (0) and the custom
// language (3) use Windows-1252, unless the client's font character set names another code page: a custom
// language translated into, say, Russian is shown with the Russian character set, and a plant whose signal
// names are Chinese may run the English interface with the GB2312 character set.
#include <QString>
#include <QStringDecoder>
#include <QStringEncoder>

#include <string>
#include <string_view>

namespace qor {

// Windows font character-set values, as the client's character-set setting holds them.
constexpr int AnsiCharset = 0;
constexpr int DefaultCharset = 1;
constexpr int Gb2312Charset = 134;

// The code page of texts in the language, with the client's character set: languages 1 and 2 are always
// GBK; otherwise the character set decides, and the default, ANSI, symbol, OEM and unknown character sets
// give Windows-1252.
const char* codePageName(int lang, int charset = DefaultCharset);

// A file name inside a model text whose code page cannot hold it: the name's own bytes, as the system spells
// it (UTF-8), between these two marks (ShownFileName() in platform/SystemReason.h makes them); so too a text
// a user typed (fromQStringAsTyped below). The widgets show it decoded as it is, in every language.
constexpr char kNameSpanOpen = '\x0E';
constexpr char kNameSpanClose = '\x0F';

// Bytes that are not valid in the code page become U+FFFD; characters it cannot hold become "?". A name
// between the marks above is decoded as the system spells it.
QString toQString(std::string_view bytes, int lang, int charset = DefaultCharset);
std::string fromQString(const QString& text, int lang, int charset = DefaultCharset);
// The text in the code page where it holds every character; else its UTF-8 bytes between the marks above,
// so that a box shows it as it was (full-width digits typed in English do not become "??").
std::string fromQStringAsTyped(const QString& text, int lang, int charset = DefaultCharset);

// The converters of a code page (stateless), made once per thread and kept: making one looks the code page
// up in the conversion library, which costs far more than converting a short text. Each call hands the
// converter back with its state and errors cleared; use it before the next call for the same code page.
QStringDecoder& cachedDecoder(const char* codePage);
QStringEncoder& cachedEncoder(const char* codePage);

// The text with the marks of its names taken out, each name left as the system spells it: for a text that
// goes to a file (the log), where a reader of the file finds the name as the system shows it.
std::string withoutNameMarks(std::string text);

// The log's code page for texts of the language: the language's own, except Big5 for Traditional Chinese,
// whose texts the table keeps in GBK (a reader of a Traditional Chinese log expects Big5).
const char* logCodePageName(int lang, int charset = DefaultCharset);

// A model text of the language as the log file holds it: in the log's code page, its names' marks taken out
// (withoutNameMarks). A piece the log's code page cannot hold is written as UTF-8, as a name is.
std::string inLogCodePage(std::string text, int lang, int charset = DefaultCharset);
// The same in the code page `to` that a log file keeps (a day file begun in another language's).
std::string inLogFileCodePage(std::string text, int lang, const char* to, int charset = DefaultCharset);

// Which of the Chinese log code pages ("GBK" or "Big5") the double-byte characters of a log file's bytes
// are written in, by the bytes each of them allows: GBK where a character has bytes Big5 lacks, Big5 where
// none has and some has a second byte that only Big5 gives such a character, else GBK. nullptr when the
// bytes hold no double-byte character (plain ASCII, or UTF-8 where the file's code page lacked one).
const char* ChineseCodePageOf(std::string_view bytes);

// True when every byte is below 0x80 (plain ASCII).
bool isAscii(std::string_view bytes);

// True when the bytes are a sequence of GBK characters (ASCII, the euro sign 0x80, and assigned double-byte
// characters with lead byte 0x81..0xFE).
bool isValidGbk(std::string_view bytes);

}  // namespace qor
