#include "platform/DocxDocument.h"

#include <QBuffer>
#include <QStringList>

#include <algorithm>
#include <cstdlib>
#include <pugixml.hpp>
#include <sstream>

#include "platform/FileWriter.h"
#include "platform/ReadOpening.h"
#include "platform/SystemReason.h"
#include "platform/ZipLibrary.h"

namespace qor {

namespace {

constexpr const char* kBodyPart = "word/document.xml";
constexpr const char* kBodyRelsPart = "word/_rels/document.xml.rels";
constexpr const char* kContentTypesPart = "[Content_Types].xml";
constexpr const char* kImageRelType =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/image";
// A part larger than this is not a report template; refusing it keeps a damaged size field from asking
// for an absurd allocation.
constexpr zip_uint64_t kMaxPartSize = 256u * 1024u * 1024u;
constexpr int kEmuPerPixel = 9525;  // at 96 dots per inch
constexpr int kEmuPerTwip = 635;

bool readPart(const TZipLibrary& zip, zip_t* archive, const char* name, std::string& bytes,
              std::string& error) {
    zip_stat_t st;
    zip.StatInit(&st);
    if (zip.Stat(archive, name, 0, &st) != 0 || !(st.valid & ZIP_STAT_SIZE)) {
        error = std::string("the document has no part ") + name;
        return false;
    }
    if (st.size > kMaxPartSize) {
        error = std::string("the part ") + name + " is too large";
        return false;
    }
    zip_file_t* file = zip.FOpen(archive, name, 0);
    if (file == nullptr) {
        error = std::string("cannot read ") + name;
        return false;
    }
    bytes.assign(static_cast<size_t>(st.size), '\0');
    const zip_int64_t got = bytes.empty() ? 0 : zip.FRead(file, bytes.data(), st.size);
    zip.FClose(file);
    if (got < 0 || static_cast<zip_uint64_t>(got) != st.size) {
        error = std::string("cannot read ") + name;
        return false;
    }
    return true;
}

std::string xmlText(const pugi::xml_document& doc) {
    std::ostringstream out;
    doc.save(out, "", pugi::format_raw);
    return out.str();
}

bool loadXml(pugi::xml_document& doc, const std::string& bytes) {
    return doc.load_buffer(bytes.data(), bytes.size(), pugi::parse_full);
}

bool hasName(const pugi::xml_node& node, const char* name) {
    return std::strcmp(node.name(), name) == 0;
}

// The text nodes of one paragraph in document order (with its line breaks when asked), leaving out
// paragraphs nested in it (text boxes).
void collectTexts(pugi::xml_node node, std::vector<pugi::xml_node>& texts, bool withBreaks = false) {
    for (pugi::xml_node child = node.first_child(); child; child = child.next_sibling()) {
        if (child.type() != pugi::node_element) continue;
        if (hasName(child, "w:p")) continue;
        if (hasName(child, "w:t") || (withBreaks && hasName(child, "w:br")))
            texts.push_back(child);
        else
            collectTexts(child, texts, withBreaks);
    }
}

void collectParagraphs(pugi::xml_node node, std::vector<pugi::xml_node>& paragraphs) {
    for (pugi::xml_node child = node.first_child(); child; child = child.next_sibling()) {
        if (child.type() != pugi::node_element) continue;
        if (hasName(child, "w:p")) paragraphs.push_back(child);
        collectParagraphs(child, paragraphs);
    }
}

void setText(pugi::xml_node t, const QString& text) {
    if (!t.attribute("xml:space")) t.append_attribute("xml:space") = "preserve";
    t.text().set(text.toStdString().c_str());
}

// Sets the text of a text node; each line feed in it becomes a line break of the run, followed by a text
// node of its own for the rest.
void setTextWithBreaks(pugi::xml_node t, const QString& text) {
    const QStringList lines = text.split(QLatin1Char('\n'));
    setText(t, lines.front());
    pugi::xml_node last = t;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        pugi::xml_node lineBreak = t.parent().insert_child_after("w:br", last);
        last = t.parent().insert_child_after("w:t", lineBreak);
        setText(last, lines[i]);
    }
}

// Replaces in one paragraph, without regard to case; the replacement goes into the run where the match
// starts, so it takes that run's formatting, and the matched characters leave the runs after it.
int replaceInParagraph(pugi::xml_node paragraph, const QString& find, const QString& replacement) {
    std::vector<pugi::xml_node> nodes;
    collectTexts(paragraph, nodes);
    if (nodes.empty()) return 0;
    std::vector<QString> texts;
    std::vector<qsizetype> starts;
    QString whole;
    for (const pugi::xml_node& n : nodes) {
        starts.push_back(whole.size());
        texts.push_back(QString::fromUtf8(n.text().get()));
        whole += texts.back();
    }
    std::vector<qsizetype> matches;
    for (qsizetype at = whole.indexOf(find, 0, Qt::CaseInsensitive); at >= 0;
         at = whole.indexOf(find, at + find.size(), Qt::CaseInsensitive))
        matches.push_back(at);
    if (matches.empty()) return 0;
    const auto nodeAt = [&](qsizetype offset) {
        size_t i = 0;
        while (i + 1 < nodes.size() && starts[i + 1] <= offset) ++i;
        return i;
    };
    std::vector<bool> changed(nodes.size(), false);
    // From the last match back, so that the offsets of the earlier ones stay valid.
    for (auto it = matches.rbegin(); it != matches.rend(); ++it) {
        const qsizetype s = *it;
        const qsizetype e = s + find.size();
        size_t i = nodeAt(s);
        while (i < nodes.size() && starts[i] + texts[i].size() <= s) ++i;  // skip empty runs at s
        const size_t j = nodeAt(e - 1);
        if (i == j) {
            texts[i] = texts[i].left(s - starts[i]) + replacement + texts[i].mid(e - starts[i]);
        } else {
            texts[i] = texts[i].left(s - starts[i]) + replacement;
            for (size_t k = i + 1; k < j; ++k) {
                texts[k].clear();
                changed[k] = true;
            }
            texts[j] = texts[j].mid(e - starts[j]);
            changed[j] = true;
        }
        changed[i] = true;
    }
    for (size_t i = 0; i < nodes.size(); ++i)
        if (changed[i]) setTextWithBreaks(nodes[i], texts[i]);
    return static_cast<int>(matches.size());
}

std::string pngBytes(const QImage& image) {
    QByteArray data;
    QBuffer buffer(&data);  // memory: the image writer opens it for its bytes
    image.save(&buffer, "PNG");
    return std::string(data.constData(), static_cast<size_t>(data.size()));
}

// A picture run of cxEmu x cyEmu (English metric units).
std::string inlinePicture(const std::string& relId, int id, const std::string& name, long long cxEmu,
                          long long cyEmu) {
    const std::string cx = std::to_string(cxEmu);
    const std::string cy = std::to_string(cyEmu);
    const std::string n = std::to_string(id);
    return "<w:r><w:drawing>"
           "<wp:inline distT=\"0\" distB=\"0\" distL=\"0\" distR=\"0\" "
           "xmlns:wp=\"http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing\">"
           "<wp:extent cx=\"" +
           cx + "\" cy=\"" + cy +
           "\"/>"
           "<wp:docPr id=\"" +
           n + "\" name=\"Picture " + n +
           "\"/>"
           "<a:graphic xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\">"
           "<a:graphicData uri=\"http://schemas.openxmlformats.org/drawingml/2006/picture\">"
           "<pic:pic xmlns:pic=\"http://schemas.openxmlformats.org/drawingml/2006/picture\">"
           "<pic:nvPicPr><pic:cNvPr id=\"" +
           n + "\" name=\"" + name +
           "\"/><pic:cNvPicPr/></pic:nvPicPr>"
           "<pic:blipFill><a:blip r:embed=\"" +
           relId +
           "\" "
           "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"/>"
           "<a:stretch><a:fillRect/></a:stretch></pic:blipFill>"
           "<pic:spPr><a:xfrm><a:off x=\"0\" y=\"0\"/><a:ext cx=\"" +
           cx + "\" cy=\"" + cy +
           "\"/></a:xfrm>"
           "<a:prstGeom prst=\"rect\"><a:avLst/></a:prstGeom></pic:spPr>"
           "</pic:pic></a:graphicData></a:graphic></wp:inline></w:drawing></w:r>";
}

// The package whose bytes are given (a new one when they are empty) with the parts put in, built in memory.
bool buildPackage(const TZipLibrary& zip, const std::string& sourceBytes,
                  const std::vector<std::pair<std::string, std::string>>& parts, std::string& package,
                  std::string& error) {
    zip_source_t* buffer = zip.SourceBufferCreate(sourceBytes.empty() ? nullptr : sourceBytes.data(),
                                                  sourceBytes.size(), 0, nullptr);
    if (buffer == nullptr) {
        error = "no memory for the document";
        return false;
    }
    // Kept beyond the archive's close: the new package is read from it then.
    zip.SourceKeep(buffer);
    zip_t* archive = zip.OpenFromSource(buffer, sourceBytes.empty() ? ZIP_CREATE | ZIP_TRUNCATE : 0, nullptr);
    if (archive == nullptr) {
        zip.SourceFree(buffer);
        error = "not a zip package";
        return false;
    }
    for (const auto& [name, bytes] : parts) {
        zip_source_t* data = zip.SourceBuffer(archive, bytes.data(), bytes.size(), 0);
        if (data == nullptr ||
            zip.FileAdd(archive, name.c_str(), data, ZIP_FL_OVERWRITE | ZIP_FL_ENC_UTF_8) < 0) {
            if (data != nullptr) zip.SourceFree(data);
            error = std::string("cannot store ") + name + ": " + zip.StrError(archive);
            zip.Discard(archive);
            zip.SourceFree(buffer);
            return false;
        }
    }
    if (zip.Close(archive) != 0) {
        error = std::string("cannot build the package: ") + zip.StrError(archive);
        zip.Discard(archive);
        zip.SourceFree(buffer);
        return false;
    }
    zip_stat_t st;
    zip.StatInit(&st);
    bool read = zip.SourceOpen(buffer) == 0;
    if (read) {
        read = zip.SourceStat(buffer, &st) == 0 && (st.valid & ZIP_STAT_SIZE) != 0;
        if (read) {
            package.assign(static_cast<size_t>(st.size), '\0');
            read = zip.SourceRead(buffer, package.data(), st.size) == static_cast<zip_int64_t>(st.size);
        }
        zip.SourceClose(buffer);
    }
    zip.SourceFree(buffer);
    if (!read) error = "cannot read the package built";
    return read;
}

// Adds the parts to the package at source (a new package when source is empty), built in memory, and writes
// it to target through the one writer: the target keeps its bytes unless the whole package was written.
bool writePackage(const std::string& source, const std::string& target,
                  const std::vector<std::pair<std::string, std::string>>& parts, std::string& error,
                  TDocxFailure& failure) {
    std::string sourceBytes;
    if (!source.empty()) {
        int readError = 0;
        const TReadOpeningStatus read = ReadWholeFile(source, sourceBytes, readError, {.MayBeEmpty = true});
        if (read != TReadOpeningStatus::Opened) {
            failure = {TDocxFailure::TKind::Unreadable, source, read, readError, {}};
            error = "cannot read " + ShownFileName(source) + ": " + SystemReason(readError);
            return false;
        }
    }
    const TZipLibrary* zip = ZipLibrary(error);
    if (zip == nullptr) {
        failure = {TDocxFailure::TKind::NoLibrary, target, {}, 0, {}};
        return false;
    }
    std::string package;
    if (!buildPackage(*zip, sourceBytes, parts, package, error)) {
        failure = {TDocxFailure::TKind::NotADocument, source.empty() ? target : source, {}, 0, {}};
        error = ShownFileName(failure.FileName) + ": " + error;
        return false;
    }
    // A report is a document for others to read, not a private file: the writer gives a new file the
    // permissions the process allows, and an old one keeps its own.
    const TWriteOutcome written = WriteWholeFile(target, package);
    if (!written.ok()) {
        failure = {TDocxFailure::TKind::NotWritten, target, {}, written.Error, written};
        error = "cannot write " + ShownFileName(target) + ": " + SystemReason(written.Error);
        return false;
    }
    return true;
}

}  // namespace

struct TDocxDocument::TParts {
    pugi::xml_document Body;
    pugi::xml_document BodyRels;
    pugi::xml_document ContentTypes;
    std::vector<std::pair<std::string, std::string>> Media;  // added pictures: part name, bytes
    bool RelsChanged = false;
};

TDocxDocument::TDocxDocument() = default;
TDocxDocument::~TDocxDocument() = default;

bool TDocxDocument::IsOpen() const {
    return parts_ != nullptr;
}

bool TDocxDocument::Open(const std::string& path, std::string& error) {
    parts_.reset();
    path_.clear();
    failure_ = {TDocxFailure::TKind::NotADocument, path, {}, 0, {}};
    const TZipLibrary* zip = ZipLibrary(error);
    if (zip == nullptr) {
        failure_.Kind = TDocxFailure::TKind::NoLibrary;
        return false;
    }
    int zipError = 0;
    zip_t* archive = zip->Open(path.c_str(), ZIP_RDONLY, &zipError);
    if (archive == nullptr) {
        const TReadOpening opening = OpenForReading(path);
        if (opening.Status != TReadOpeningStatus::Opened) {
            failure_ = {TDocxFailure::TKind::Unreadable, path, opening.Status, opening.Error, {}};
            error = ShownFileName(path) + (opening.Status == TReadOpeningStatus::Missing
                                               ? std::string(" does not exist")
                                               : " cannot be opened: " + SystemReason(opening.Error));
        } else {
            error = ShownFileName(path) + " is not a word-processing document";
        }
        return false;
    }
    auto parts = std::make_unique<TParts>();
    std::string body, rels, types;
    const bool read = readPart(*zip, archive, kBodyPart, body, error) &&
                      readPart(*zip, archive, kContentTypesPart, types, error);
    std::string ignored;
    const bool haveRels = read && readPart(*zip, archive, kBodyRelsPart, rels, ignored);
    zip->Discard(archive);
    if (!read) return false;
    if (!loadXml(parts->Body, body) || !parts->Body.child("w:document").child("w:body")) {
        error = ShownFileName(path) + ": the document body cannot be read";
        return false;
    }
    if (!loadXml(parts->ContentTypes, types) || !parts->ContentTypes.child("Types")) {
        error = ShownFileName(path) + ": the content types cannot be read";
        return false;
    }
    if (!haveRels || !loadXml(parts->BodyRels, rels) || !parts->BodyRels.child("Relationships")) {
        parts->BodyRels.reset();
        parts->BodyRels.append_child(pugi::node_declaration).append_attribute("version") = "1.0";
        parts->BodyRels.append_child("Relationships").append_attribute("xmlns") =
            "http://schemas.openxmlformats.org/package/2006/relationships";
        parts->RelsChanged = true;
    }
    parts_ = std::move(parts);
    path_ = path;
    failure_ = {};
    return true;
}

int TDocxDocument::ReplaceAll(const std::string& find, const std::string& replacement) {
    if (!parts_ || find.empty()) return 0;
    // Line ends of any kind become line feeds (line breaks in the document). Other control characters
    // than tab cannot stand in an XML document at all.
    QString clean;
    const QString text = QString::fromStdString(replacement)
                             .replace(QStringLiteral("\r\n"), QStringLiteral("\n"))
                             .replace(QLatin1Char('\r'), QLatin1Char('\n'));
    for (const QChar c : text)
        if (c.unicode() >= 0x20 || c == QLatin1Char('\t') || c == QLatin1Char('\n')) clean += c;
    std::vector<pugi::xml_node> paragraphs;
    collectParagraphs(parts_->Body.child("w:document").child("w:body"), paragraphs);
    int count = 0;
    for (const pugi::xml_node& p : paragraphs)
        count += replaceInParagraph(p, QString::fromStdString(find), clean);
    return count;
}

namespace {

// A frame comes in one of two forms: a paragraph with frame properties (as the templates are written), or
// a text box anchored in a run (as LibreOffice saves a frame: a drawing shape with its text box, usually
// inside an alternate content whose fallback repeats the box in the older vector markup).
struct TFrame {
    pugi::xml_node Paragraph;  // the framed paragraph, or
    pugi::xml_node TextBox;    // the element that holds the text box (the alternate content or the drawing)
};

pugi::xml_node findDescendant(pugi::xml_node node, const char* name) {
    return node.find_node([name](const pugi::xml_node& n) { return hasName(n, name); });
}

bool holdsTextBox(pugi::xml_node node) {
    return static_cast<bool>(findDescendant(node, "w:txbxContent"));
}

void collectFrames(pugi::xml_node node, std::vector<TFrame>& frames) {
    for (pugi::xml_node child = node.first_child(); child; child = child.next_sibling()) {
        if (child.type() != pugi::node_element) continue;
        if (hasName(child, "w:p") && child.child("w:pPr").child("w:framePr")) {
            frames.push_back({child, {}});
            continue;
        }
        if ((hasName(child, "mc:AlternateContent") || hasName(child, "w:drawing") ||
             hasName(child, "w:pict")) &&
            holdsTextBox(child)) {
            frames.push_back({{}, child});
            continue;
        }
        collectFrames(child, frames);
    }
}

std::vector<TFrame> frames(const pugi::xml_document& body) {
    std::vector<TFrame> result;
    collectFrames(body.child("w:document").child("w:body"), result);
    return result;
}

// The height (EMU) the first page leaves below the paragraphs before `paragraph`: the page's text height
// (the section's page size and margins, else A4 with margins of an inch) less a line for each paragraph
// before it, at least half the text height.
long long pageRoomBelow(const pugi::xml_node& body, pugi::xml_node paragraph) {
    while (paragraph && paragraph.parent() != body) paragraph = paragraph.parent();  // the body's own paragraph
    constexpr long long kA4HeightTwips = 16838, kInchTwips = 1440, kLineTwips = 276;  // a 12-point line
    const pugi::xml_node section = body.child("w:sectPr");
    const long long page = section.child("w:pgSz").attribute("w:h").as_llong(kA4HeightTwips);
    const pugi::xml_node margins = section.child("w:pgMar");
    const long long text = page - std::abs(margins.attribute("w:top").as_llong(kInchTwips)) -
                           std::abs(margins.attribute("w:bottom").as_llong(kInchTwips));
    long long before = 0;
    for (pugi::xml_node p = body.first_child(); p && p != paragraph; p = p.next_sibling())
        before += hasName(p, "w:p") || hasName(p, "w:tbl");
    return std::max(text - before * kLineTwips, text / 2) * kEmuPerTwip;
}

// The paragraph of a text box that takes the picture, the box's other content removed. An alternate
// content keeps its first choice only, so that no reader shows the old content of the fallback.
pugi::xml_node textBoxParagraph(pugi::xml_node holder) {
    if (hasName(holder, "mc:AlternateContent")) {
        pugi::xml_node choice = holder.find_child(
            [](const pugi::xml_node& n) { return hasName(n, "mc:Choice") && holdsTextBox(n); });
        if (!choice) choice = holder.find_child([](const pugi::xml_node& n) { return holdsTextBox(n); });
        for (pugi::xml_node child = holder.first_child(); child;) {
            pugi::xml_node next = child.next_sibling();
            if (child != choice) holder.remove_child(child);
            child = next;
        }
    }
    pugi::xml_node content = findDescendant(holder, "w:txbxContent");
    pugi::xml_node paragraph = content.child("w:p");
    for (pugi::xml_node child = content.first_child(); child;) {
        pugi::xml_node next = child.next_sibling();
        if (child != paragraph) content.remove_child(child);
        child = next;
    }
    if (!paragraph) paragraph = content.append_child("w:p");
    return paragraph;
}

// The width of the frame in EMU, 0 when it has none.
long long frameWidthEmu(const TFrame& frame) {
    if (frame.Paragraph)
        return frame.Paragraph.child("w:pPr").child("w:framePr").attribute("w:w").as_llong() * kEmuPerTwip;
    return findDescendant(frame.TextBox, "wp:extent").attribute("cx").as_llong();
}

// A text box is made as high as the picture, so that a reader that does not grow it shows it whole.
void fitTextBoxHeight(pugi::xml_node holder, long long cyEmu) {
    const std::string cy = std::to_string(cyEmu);
    if (pugi::xml_node extent = findDescendant(holder, "wp:extent"))
        extent.attribute("cy").set_value(cy.c_str());
    if (pugi::xml_node shape = findDescendant(holder, "wps:spPr"))
        if (pugi::xml_node ext = findDescendant(shape, "a:ext")) ext.attribute("cy").set_value(cy.c_str());
}

}  // namespace

int TDocxDocument::FrameCount() const {
    return parts_ ? static_cast<int>(frames(parts_->Body).size()) : 0;
}

bool TDocxDocument::PutPicture(int frame, const QImage& picture, std::string& error) {
    if (!parts_) {
        error = "no document is open";
        return false;
    }
    const std::vector<TFrame> all = frames(parts_->Body);
    if (frame < 1 || frame > static_cast<int>(all.size())) {
        error = "the document has no frame " + std::to_string(frame);
        return false;
    }
    if (picture.isNull()) {
        error = "the picture is empty";
        return false;
    }
    // A relationship id and a media name that the package does not use yet.
    pugi::xml_node rels = parts_->BodyRels.child("Relationships");
    int number = 1;
    const auto taken = [&](int n) {
        const std::string id = "rIdQor" + std::to_string(n);
        for (pugi::xml_node r : rels.children("Relationship"))
            if (id == r.attribute("Id").value()) return true;
        return false;
    };
    while (taken(number)) ++number;
    const std::string relId = "rIdQor" + std::to_string(number);
    const std::string media = "qor-picture" + std::to_string(number) + ".png";
    pugi::xml_node rel = rels.append_child("Relationship");
    rel.append_attribute("Id") = relId.c_str();
    rel.append_attribute("Type") = kImageRelType;
    rel.append_attribute("Target") = ("media/" + media).c_str();
    parts_->RelsChanged = true;
    parts_->Media.emplace_back("word/media/" + media, pngBytes(picture));

    pugi::xml_node types = parts_->ContentTypes.child("Types");
    bool havePng = false;
    for (pugi::xml_node d : types.children("Default"))
        if (QString::fromUtf8(d.attribute("Extension").value())
                .compare(QStringLiteral("png"), Qt::CaseInsensitive) == 0)
            havePng = true;
    if (!havePng) {
        pugi::xml_node d = types.prepend_child("Default");
        d.append_attribute("Extension") = "png";
        d.append_attribute("ContentType") = "image/png";
    }

    // The frame's content gives way to the picture; its frame properties stay.
    const TFrame& target = all[static_cast<size_t>(frame - 1)];
    pugi::xml_node paragraph = target.Paragraph ? target.Paragraph : textBoxParagraph(target.TextBox);
    for (pugi::xml_node child = paragraph.first_child(); child;) {
        pugi::xml_node next = child.next_sibling();
        if (!hasName(child, "w:pPr")) paragraph.remove_child(child);
        child = next;
    }
    // Shown at 96 dots per inch, but never wider than the frame when the frame has a width, nor taller than
    // the frame's height, or without one than the room the page leaves below the text before the frame: a
    // taller picture would stand alone on the next page and leave the first with the title only.
    long long cx = static_cast<long long>(picture.width()) * kEmuPerPixel;
    long long cy = static_cast<long long>(picture.height()) * kEmuPerPixel;
    const long long frameWidth = frameWidthEmu(target);
    long long frameHeight =
        target.Paragraph ? target.Paragraph.child("w:pPr").child("w:framePr").attribute("w:h").as_llong() * kEmuPerTwip
                         : 0;
    if (frameHeight <= 0) frameHeight = pageRoomBelow(parts_->Body.child("w:document").child("w:body"), paragraph);
    const auto fit = [&](long long limit, long long& along, long long& across) {
        if (limit <= 0 || along <= limit) return;
        across = across * limit / along;
        along = limit;
    };
    fit(frameWidth, cx, cy);
    fit(frameHeight, cy, cx);
    if (target.TextBox) fitTextBoxHeight(target.TextBox, cy);
    pugi::xml_document run;
    run.load_string(inlinePicture(relId, 1000 + number, media, cx, cy).c_str());
    // The XML library does not resolve prefixes: the fragment parses as it stands and, once copied, its w
    // prefix is the one the body declares.
    paragraph.append_copy(run.first_child());
    return true;
}

bool TDocxDocument::SaveAs(const std::string& path, std::string& error) {
    if (!parts_) {
        error = "no document is open";
        failure_ = {TDocxFailure::TKind::NotADocument, path, {}, 0, {}};
        return false;
    }
    std::vector<std::pair<std::string, std::string>> parts;
    parts.emplace_back(kBodyPart, xmlText(parts_->Body));
    parts.emplace_back(kContentTypesPart, xmlText(parts_->ContentTypes));
    if (parts_->RelsChanged) parts.emplace_back(kBodyRelsPart, xmlText(parts_->BodyRels));
    for (const auto& m : parts_->Media) parts.push_back(m);
    failure_ = {};
    if (!writePackage(path_, path, parts, error, failure_)) return false;
    // The saved package is now the source of later saves.
    path_ = path;
    return true;
}

std::string TDocxDocument::Text() const {
    if (!parts_) return std::string();
    std::vector<pugi::xml_node> paragraphs;
    collectParagraphs(parts_->Body.child("w:document").child("w:body"), paragraphs);
    std::string text;
    for (const pugi::xml_node& p : paragraphs) {
        std::vector<pugi::xml_node> nodes;
        collectTexts(p, nodes, true);
        for (const pugi::xml_node& n : nodes) text += hasName(n, "w:br") ? "\n" : n.text().get();
        text += '\n';
    }
    return text;
}

bool WriteDocxPackage(const std::string& path, const std::string& bodyParagraphsXml, std::string& error) {
    const std::string types =
        "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>"
        "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
        "<Default Extension=\"rels\" "
        "ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
        "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
        "<Override PartName=\"/word/document.xml\" "
        "ContentType=\"application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml\"/>"
        "</Types>";
    const std::string packageRels =
        "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>"
        "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
        "<Relationship Id=\"rId1\" "
        "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument\" "
        "Target=\"word/document.xml\"/></Relationships>";
    const std::string bodyRels =
        "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>"
        "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\"/>";
    const std::string body =
        "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>"
        "<w:document xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\" "
        "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">"
        "<w:body>" +
        bodyParagraphsXml +
        "<w:sectPr><w:pgSz w:w=\"11906\" w:h=\"16838\"/>"
        "<w:pgMar w:top=\"1134\" w:right=\"1134\" w:bottom=\"1134\" w:left=\"1134\" w:header=\"567\" "
        "w:footer=\"567\" w:gutter=\"0\"/></w:sectPr></w:body></w:document>";
    pugi::xml_document check;
    if (!check.load_string(body.c_str())) {
        error = "the body is not well-formed XML";
        return false;
    }
    TDocxFailure failure;
    return writePackage(std::string(), path,
                        {{kContentTypesPart, types},
                         {"_rels/.rels", packageRels},
                         {kBodyRelsPart, bodyRels},
                         {kBodyPart, body}},
                        error, failure);
}

}  // namespace qor
