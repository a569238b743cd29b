/*
 * Holds a profile in memory as its original lines, so a rewrite gives back comments, blank lines
 * and untouched keys as they were, apart from line ends. The constructor or OfText() hands the
 * bytes to parse(), which sorts lines into preamble_ and sections_ and then indexes lower-cased
 * names by vector position. Reads look a name up there and parse the stored line again; writes
 * edit lines and set modified_. Since the indexes hold positions, code that adds or removes lines
 * or sections must bring them up to date. updateFile() joins the lines into one buffer for
 * WriteWholeFile().
 */
#include "platform/IniFile.h"
#include "platform/ReadOpening.h"
#include "platform/SystemReason.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <mutex>
#include <string_view>
#include <utility>

namespace qor {

namespace {

bool isBlank(char c) {
    return c == ' ' || c == '\t';
}

std::string_view trim(std::string_view text) {
    while (!text.empty() && isBlank(text.front())) text.remove_prefix(1);
    while (!text.empty() && isBlank(text.back())) text.remove_suffix(1);
    return text;
}

// Names compare without regard to case for A..Z only, so 8-bit (GBK, Windows-1252) bytes stay as they are.
std::string lowerAscii(std::string_view text) {
    std::string result(text);
    for (char& c : result)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return result;
}

// The name ends at the line's last "]", so that a name may hold brackets itself: "[a[1]]" names "a[1]".
bool parseHeader(std::string_view line, std::string_view& name) {
    // The name is a view into the caller's text and lasts only as long as that text. What follows
    // the last "]" is ignored, so "[a] x" names "a"; "[]" is a header with an empty name. A line
    // with "[" but no "]" is no header, and as parseKey() refuses it too, it is kept as a plain
    // line.
    line = trim(line);
    if (line.empty() || line.front() != '[') return false;
    size_t close = line.rfind(']');
    if (close == std::string_view::npos) return false;
    name = trim(line.substr(1, close - 1));
    return true;
}

// Comment lines (";" or "#") and lines without "=" or without a key name are not keys.
bool parseKey(std::string_view line, std::string_view& key, std::string_view& value) {
    line = trim(line);
    if (line.empty() || line.front() == ';' || line.front() == '#' || line.front() == '[') return false;
    // The first "=" splits the line, so a value may hold more of them: "a=b=c" gives key "a" and
    // value "b=c".
    size_t equals = line.find('=');
    if (equals == std::string_view::npos) return false;
    key = trim(line.substr(0, equals));
    value = trim(line.substr(equals + 1));
    return !key.empty();
}

// An empty result marks a line that is no key; rebuildKeyIndex() and readSection() skip lines by
// that mark.
std::string keyOf(std::string_view line) {
    std::string_view key, value;
    return parseKey(line, key, value) ? lowerAscii(key) : std::string();
}

// Takes off one pair only, and only when both ends are the same mark. The size check keeps a lone
// quotation mark from counting as its own partner. Blanks inside the marks survive, because
// parseKey() trimmed the value before.
std::string_view unquote(std::string_view value) {
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
        return value.substr(1, value.size() - 2);
    return value;
}

bool hasLineBreak(std::string_view text) {
    return text.find_first_of("\r\n") != std::string_view::npos;
}

// The sign is taken off here and the rest read as unsigned 64 bits, so that a value just beyond 32
// bits can be compared with the limits instead of wrapping. A second sign, trailing text or a bare
// "$" or "0x" makes it fail, and result is then left alone.
bool parseInt32(std::string_view text, int& result) {
    text = trim(text);
    bool negative = false;
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    int base = 10;
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        base = 16;
        text.remove_prefix(2);
    } else if (!text.empty() && text.front() == '$') {
        base = 16;
        text.remove_prefix(1);
    }
    if (text.empty()) return false;
    uint64_t magnitude = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), magnitude, base);
    if (error != std::errc() || end != text.data() + text.size()) return false;
    if (base == 16) {
        // Hexadecimal covers the 32 bits: "0xFFFFFFFF" is -1.
        if (magnitude > 0xFFFFFFFFu) return false;
        uint32_t bits = static_cast<uint32_t>(magnitude);
        // A minus sign negates within the 32 bits: "-0x1" becomes 0u - 1 = 0xFFFFFFFF, which is
        // -1.
        result = static_cast<int32_t>(negative ? 0u - bits : bits);
        return true;
    }
    // The negative range reaches one further: "-2147483648" is accepted, "2147483648" is not. The
    // negation below is done in 64 bits because that magnitude does not fit an int.
    if (magnitude > (negative ? 2147483648u : 2147483647u)) return false;
    result =
        static_cast<int32_t>(negative ? -static_cast<int64_t>(magnitude) : static_cast<int64_t>(magnitude));
    return true;
}

// from_chars ignores the locale and knows only ".", hence the replacement on a copy. "1,5" reads
// as 1.5, but "1,234.5" already has a point, keeps its comma and fails, since the whole text must
// be consumed.
bool parseDouble(std::string_view text, double& result) {
    std::string number(trim(text));
    // Files written where "," is the decimal separator hold "0,5"; there is no digit grouping in these
    // values.
    if (number.find('.') == std::string::npos && std::count(number.begin(), number.end(), ',') == 1)
        std::replace(number.begin(), number.end(), ',', '.');
    const char* begin = number.data();
    const char* end = begin + number.size();
    if (begin != end && *begin == '+') ++begin;  // from_chars takes no plus sign
    if (begin == end || *begin == '+') return false;
    auto [stop, error] = std::from_chars(begin, end, result, std::chars_format::general);
    return error == std::errc() && stop == end;
}

// A local static is constructed once, on first use, even when several threads arrive together. It
// orders threads of this process, not other processes.
std::mutex& profileWriteMutex() {
    static std::mutex mutex;
    return mutex;
}

}  // namespace

namespace {

// A profile is text: a byte below the blank other than a line's own (tab, line ends, form feed, the old end
// mark) belongs to a file of another kind, and so does a UTF-16 text (every other byte 0).
bool LooksLikeText(const std::string& bytes) {
    for (const char c : bytes) {
        // Where char is signed, a byte such as 0xE9 would be negative and count as below 0x20; the
        // cast keeps 8-bit letters acceptable.
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 && byte != '\t' && byte != '\n' && byte != '\r' && byte != '\f' && byte != 0x1a) return false;
    }
    return true;
}

}  // namespace

IniFile::IniFile(std::string fileName) : fileName_(std::move(fileName)) {
    std::string bytes;
    int error = 0;
    const TReadOpeningStatus status = ReadWholeFile(fileName_, bytes, error, {.MayBeEmpty = true});
    // loaded_ stays true for a missing file, so a later write passes refuseWrite() and can create
    // it.
    if (status == TReadOpeningStatus::Missing) return;
    if (status != TReadOpeningStatus::Opened) {
        loaded_ = false;
        readStatus_ = status;
        readError_ = error;
        // A constructor cannot return the false of fail(); callers learn of the failure through
        // loaded() and errorText().
        fail(TIniRefusal::Unreadable, "Cannot read " + ShownFileName(fileName_) + ": " + SystemReason(error));
        return;
    }
    if (!LooksLikeText(bytes)) {
        loaded_ = false;
        notText_ = true;
        fail(TIniRefusal::NotText, ShownFileName(fileName_) + " is not a text file");
        return;
    }
    parse(bytes);
}

// loaded_ stays true, so reads and edits in memory work as usual; readOnly_ alone makes
// refuseWrite() turn the saving down.
IniFile IniFile::OfText(std::string fileName, const std::string& text) {
    IniFile profile;
    profile.fileName_ = std::move(fileName);
    profile.readOnly_ = true;
    profile.parse(text);
    return profile;
}

void IniFile::parse(const std::string& bytes) {
    size_t position = 0;
    while (position < bytes.size()) {
        // The last line may lack its line end. One that has it adds no empty line: for "a\n"
        // position becomes 2, the size, and the loop stops after "a".
        size_t end = bytes.find('\n', position);
        if (end == std::string::npos) end = bytes.size();
        std::string text = bytes.substr(position, end - position);
        if (!text.empty() && text.back() == '\r') text.pop_back();
        position = end + 1;

        std::string_view name;
        if (parseHeader(text, name)) {
            sections_.push_back(Section{text, lowerAscii(name), {}, {}});
        } else if (sections_.empty()) {
            preamble_.push_back(std::move(text));
        } else {
            // The key must be taken before text is moved into the line.
            std::string key = keyOf(text);
            sections_.back().body.push_back(Line{std::move(text), std::move(key)});
        }
    }
    for (Section& section : sections_) rebuildKeyIndex(section);
    rebuildSectionIndex();
}

// emplace leaves an existing entry alone. With [A], [b], [a] the index holds a=0 and b=1; the
// third section stays in sections_ and is written back, but lookups do not reach it.
void IniFile::rebuildSectionIndex() {
    sectionIndex_.clear();
    for (size_t i = 0; i < sections_.size(); ++i) sectionIndex_.emplace(sections_[i].name, i);  // first wins
}

// Must run after lines are removed from the body, since the positions behind them shift.
void IniFile::rebuildKeyIndex(Section& section) {
    section.keyIndex.clear();
    for (size_t i = 0; i < section.body.size(); ++i)
        if (!section.body[i].key.empty()) section.keyIndex.emplace(section.body[i].key, i);
}

// The pointer refers into sections_, so it must not be kept across a call that adds or erases
// sections.
const IniFile::Section* IniFile::findSection(const std::string& section) const {
    auto found = sectionIndex_.find(lowerAscii(trim(section)));
    return found == sectionIndex_.end() ? nullptr : &sections_[found->second];
}

const IniFile::Line* IniFile::findKey(const std::string& section, const std::string& key) const {
    const Section* owner = findSection(section);
    if (!owner) return nullptr;
    auto found = owner->keyIndex.find(lowerAscii(trim(key)));
    return found == owner->keyIndex.end() ? nullptr : &owner->body[found->second];
}

// Returns false so that callers can record a reason and leave in one statement. A later success
// does not clear the record, so it has meaning only after a call that returned false.
bool IniFile::fail(TIniRefusal refusal, std::string text, std::string name) {
    refusal_ = refusal;
    refusedName_ = std::move(name);
    errorText_ = std::move(text);
    return false;
}

std::string IniFile::readString(const std::string& section, const std::string& key,
                                const std::string& defaultValue) const {
    std::string value = readWholeString(section, key, defaultValue);
    // The limit counts bytes, and it applies to the caller's default as well.
    if (value.size() > MaxValueLength) value.resize(MaxValueLength);
    return value;
}

std::string IniFile::readWholeString(const std::string& section, const std::string& key,
                                     const std::string& defaultValue) const {
    const Line* line = findKey(section, key);
    if (!line) return defaultValue;
    std::string_view name, value;
    // The result needs no check: findKey() returns only lines that parsed as keys when they were
    // stored. A line "key=" therefore gives an empty string, not the default.
    parseKey(line->text, name, value);
    return std::string(unquote(value));
}

// An empty string stands in for a missing key, which parseInt32() refuses; missing, empty and
// non-numeric values thus share one path to the default.
int IniFile::readInteger(const std::string& section, const std::string& key, int defaultValue) const {
    int value = 0;
    return parseInt32(readString(section, key, std::string()), value) ? value : defaultValue;
}

double IniFile::readFloat(const std::string& section, const std::string& key, double defaultValue) const {
    double value = 0;
    return parseDouble(readString(section, key, std::string()), value) ? value : defaultValue;
}

bool IniFile::readBool(const std::string& section, const std::string& key, bool defaultValue) const {
    return readInteger(section, key, defaultValue ? 1 : 0) != 0;
}

// The checks come before the first change, so a refused write leaves lines and modified_ as they
// were. The refused names are those parse() would read back differently: a key "a=b" would return
// as key "a", and ";a" as a comment.
bool IniFile::writeString(const std::string& section, const std::string& key, const std::string& value) {
    std::string_view sectionName = trim(section);
    std::string_view keyName = trim(key);
    if (sectionName.empty() || hasLineBreak(sectionName))
        return fail(TIniRefusal::BadName, "Invalid section name \"" + section + "\" for " + ShownFileName(fileName_),
                    section);
    if (keyName.empty() || hasLineBreak(keyName) || keyName.find('=') != std::string_view::npos ||
        keyName.front() == '[' || keyName.front() == ';' || keyName.front() == '#')
        return fail(TIniRefusal::BadName, "Invalid key name \"" + key + "\" for " + ShownFileName(fileName_), key);
    // Stored as it is, the text after the break would be a line of its own on the next load,
    // perhaps even a key or a header.
    if (hasLineBreak(value))
        return fail(TIniRefusal::LineBreak,
                    "The value of " + key + " holds a line break and cannot be stored in " + ShownFileName(fileName_),
                    key);

    auto found = sectionIndex_.find(lowerAscii(sectionName));
    size_t index;
    if (found != sectionIndex_.end()) {
        index = found->second;
    } else {
        // A blank line keeps the new section apart from what comes before it.
        std::vector<Line>* lastBody = sections_.empty() ? nullptr : &sections_.back().body;
        // A last section with a bare header counts as not blank and gets a separating line. An
        // empty preamble counts as blank, so a new file does not begin with an empty line.
        bool endsBlank = lastBody ? !lastBody->empty() && trim(lastBody->back().text).empty()
                                  : preamble_.empty() || trim(preamble_.back()).empty();
        if (!endsBlank) {
            if (lastBody)
                lastBody->push_back(Line{});
            else
                preamble_.emplace_back();
        }
        sections_.push_back(Section{"[" + std::string(sectionName) + "]", lowerAscii(sectionName), {}, {}});
        index = sections_.size() - 1;
        // push_back may have moved the sections, so lastBody is not used from here on; the code
        // goes on with the index.
        sectionIndex_.emplace(sections_.back().name, index);
    }

    Section& target = sections_[index];
    std::string lowerKey = lowerAscii(keyName);
    auto existing = target.keyIndex.find(lowerKey);
    if (existing != target.keyIndex.end()) {
        Line& line = target.body[existing->second];
        std::string_view storedKey, oldValue;
        parseKey(line.text, storedKey, oldValue);
        // The stored spelling of the key is kept and blanks around it go: writing 7 over "Width =
        // 5" gives "Width=7". The right side is built as a new string first, as storedKey still
        // points into line.text.
        line.text = std::string(storedKey) + "=" + value;
    } else {
        // After the section's last non-blank line; only blank lines follow, so no key index moves.
        size_t at = target.body.size();
        while (at > 0 && trim(target.body[at - 1].text).empty()) --at;
        // For a body of "a=1" and two blank lines, at falls from 3 to 1: the new key lands at 1
        // and the blank lines move to 2 and 3. A body without other lines takes it at 0.
        target.body.insert(target.body.begin() + static_cast<std::ptrdiff_t>(at),
                           Line{std::string(keyName) + "=" + value, lowerKey});
        target.keyIndex.emplace(lowerKey, at);
    }
    modified_ = true;
    return true;
}

bool IniFile::writeInteger(const std::string& section, const std::string& key, int value) {
    return writeString(section, key, std::to_string(value));
}

// to_chars writes "." under any locale, as parseDouble() expects. Fifteen significant digits hide
// binary rounding: 0.1 + 0.2 is stored as "0.3", so the last bits of a double may not survive.
bool IniFile::writeFloat(const std::string& section, const std::string& key, double value) {
    char buffer[64];
    auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 15);
    return writeString(section, key, std::string(buffer, end));
}

bool IniFile::writeBool(const std::string& section, const std::string& key, bool value) {
    return writeString(section, key, value ? "1" : "0");
}

// Looks at the first section of that name only; comments and blank lines in it do not count.
bool IniFile::sectionExists(const std::string& section) const {
    const Section* found = findSection(section);
    return found && !found->keyIndex.empty();
}

bool IniFile::valueExists(const std::string& section, const std::string& key) const {
    return findKey(section, key) != nullptr;
}

std::vector<std::string> IniFile::readSection(const std::string& section) const {
    std::vector<std::string> keys;
    const Section* found = findSection(section);
    if (!found) return keys;
    for (size_t i = 0; i < found->body.size(); ++i) {
        const Line& line = found->body[i];
        if (line.key.empty() || found->keyIndex.at(line.key) != i) continue;  // later duplicates are hidden
        std::string_view key, value;
        parseKey(line.text, key, value);
        keys.emplace_back(key);
    }
    return keys;
}

std::vector<std::string> IniFile::readSections() const {
    std::vector<std::string> names;
    for (size_t i = 0; i < sections_.size(); ++i) {
        if (sectionIndex_.at(sections_[i].name) != i) continue;
        std::string_view name;
        // The header is parsed again because name holds only the lower-cased form.
        parseHeader(sections_[i].header, name);
        names.emplace_back(name);
    }
    return names;
}

void IniFile::eraseSection(const std::string& section) {
    std::string name = lowerAscii(trim(section));
    size_t before = sections_.size();
    // Were just the first occurrence removed, the next one of the same name would come into view
    // with its old keys.
    std::erase_if(sections_, [&](const Section& s) { return s.name == name; });
    if (sections_.size() == before) return;
    rebuildSectionIndex();
    modified_ = true;
}

void IniFile::deleteKey(const std::string& section, const std::string& key) {
    auto found = sectionIndex_.find(lowerAscii(trim(section)));
    if (found == sectionIndex_.end()) return;
    Section& target = sections_[found->second];
    std::string name = lowerAscii(trim(key));
    // Later duplicates go too, or the next of them would become the key's value once the index is
    // rebuilt.
    if (std::erase_if(target.body, [&](const Line& line) { return line.key == name; }) == 0) return;
    rebuildKeyIndex(target);
    modified_ = true;
}

bool IniFile::refuseWrite() {
    // A file that was not read whole (or not as its own bytes) is never written over; the refusal says why
    // the load took nothing, whatever was refused since.
    if (!loaded_) {
        refusal_ = notText_ ? TIniRefusal::NotText : TIniRefusal::Unreadable;
        errorText_ = ShownFileName(fileName_) + " could not be read and is not overwritten";
        return true;
    }
    if (readOnly_) {
        fail(TIniRefusal::ReadAsText, ShownFileName(fileName_) + " was read as text and is not overwritten");
        return true;
    }
    return false;
}

bool IniFile::updateFile(const void* writer) {
    // Asked before modified_, so an unreadable or read-only profile reports its refusal even when
    // nothing changed.
    if (refuseWrite()) return false;
    // Without changes this is a success that leaves the disk alone; a missing file is then not
    // created.
    return !modified_ || writeFile(writer);
}

bool IniFile::writeFile(const void* writer) {
    // Repeated here because writeFile() is public and can be called without updateFile().
    if (refuseWrite()) return false;

    std::string bytes;
    auto append = [&bytes](const std::string& line) {
        bytes += line;
        bytes += "\r\n";
    };
    for (const std::string& line : preamble_) append(line);
    for (const Section& section : sections_) {
        append(section.header);
        for (const Line& line : section.body) append(line.text);
    }

    writeOutcome_ = WriteWholeFile(fileName_, bytes, writer);
    if (writeOutcome_.Step == TWriteStep::HeldOpen)
        return fail(TIniRefusal::NotWritten, ShownFileName(fileName_) + " is open in the program and is not overwritten");
    if (!writeOutcome_.ok())
        return fail(TIniRefusal::NotWritten,
                    "Cannot write " + ShownFileName(fileName_) + ": " + SystemReason(writeOutcome_.Error));
    // Cleared only after success, so that updateFile() tries again after a failed write.
    modified_ = false;
    return true;
}

std::string getPrivateProfileString(const std::string& fileName, const std::string& section,
                                    const std::string& key, const std::string& defaultValue) {
    // An unreadable file leaves the profile empty, so the caller gets the default with no sign of
    // the failure.
    return IniFile(fileName).readString(section, key, defaultValue);
}

bool writePrivateProfileString(const std::string& fileName, const std::string& section,
                               const std::string& key, const std::string& value, std::string* errorText) {
    // Held from load to save: otherwise two threads could load the same old file and the later
    // save would drop the other's key.
    std::lock_guard lock(profileWriteMutex());
    IniFile file(fileName);
    // loaded() comes first so that the reason of a failed load is reported, not one that
    // writeString() would put in its place.
    bool written = file.loaded() && file.writeString(section, key, value) && file.updateFile();
    if (!written && errorText) *errorText = file.errorText();
    return written;
}

}  // namespace qor
