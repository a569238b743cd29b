#pragma once
// Office Open XML word-processing documents (.docx) as the reports need them: open a package, replace
// literal texts in its body (also where the text is split over several runs of different formatting),
// put a picture into the n-th frame, and write the package under a name. The package is built in memory and
// written by the one writer, so a failure leaves the target as it was. All texts are UTF-8; the XML library
// escapes what it writes.
#include <QImage>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/FileWriter.h"
#include "platform/ReadOpening.h"

namespace qor {

// Why the last opening or save of a document failed, for a message in the user's language (the error texts
// of the functions below are the program's own, for the log).
struct TDocxFailure {
    enum class TKind : uint8_t {
        None,
        Unreadable,    // FileName could not be read: Read and Error say why
        NotADocument,  // FileName is no word-processing document (or a damaged one)
        NotWritten,    // the writer left FileName as it was: Written says at which step and why
        NoLibrary,     // the zip library is missing
    };
    TKind Kind = TKind::None;
    std::string FileName;
    TReadOpeningStatus Read = TReadOpeningStatus::Opened;
    int Error = 0;
    TWriteOutcome Written;
};

class TDocxDocument {
public:
    TDocxDocument();
    ~TDocxDocument();
    TDocxDocument(const TDocxDocument&) = delete;
    TDocxDocument& operator=(const TDocxDocument&) = delete;

    // Reads the package's body. False (and the reason) when the file is missing, not a zip package or has
    // no readable body.
    bool Open(const std::string& path, std::string& error);
    bool IsOpen() const;
    const std::string& Path() const { return path_; }

    // Replaces every occurrence of find in the body's paragraphs, without regard to case (as a word
    // processor's find with "match case" off); an empty replacement deletes, and a line end in the
    // replacement (CR LF, CR or LF) becomes a line break. Returns the number of replacements (0 for an
    // empty or absent text, and nothing changes then).
    int ReplaceAll(const std::string& find, const std::string& replacement);

    // Frames are the body's paragraphs with frame properties and its text boxes (the form in which
    // LibreOffice saves a frame), numbered from 1 in document order.
    int FrameCount() const;
    // Replaces the content of frame n with the picture (stored as PNG, shown at 96 dots per inch, scaled
    // down to the frame's width when it has one).
    bool PutPicture(int frame, const QImage& picture, std::string& error);

    // The package with the changes, written to path by the one writer (whole or not at all).
    bool SaveAs(const std::string& path, std::string& error);
    bool Save(std::string& error) { return SaveAs(path_, error); }
    // Why the last Open or SaveAs failed (Kind None after a success).
    const TDocxFailure& failure() const { return failure_; }

    // The body's paragraph texts, one line each; a line break within a paragraph gives a line feed.
    std::string Text() const;

private:
    struct TParts;
    std::unique_ptr<TParts> parts_;
    std::string path_;
    TDocxFailure failure_;
};

// Writes a minimal package whose body holds the given paragraphs (WordprocessingML <w:p> elements, the
// namespace prefix w declared): the report templates and test fixtures are made with it.
bool WriteDocxPackage(const std::string& path, const std::string& bodyParagraphsXml, std::string& error);

}  // namespace qor
