#pragma once
// Office Open XML word-processing documents (.docx) as the reports need them: open a package, replace
// literal texts in its body (also where the text is split over several runs of different formatting),
// put a picture into the n-th frame, and write the package under a name. Writing goes through a temporary
// file in the target folder that is renamed over the target at the end, so a failure leaves no half file.
// All texts are UTF-8; the XML library escapes what it writes.
#include <QImage>

#include <memory>
#include <string>
#include <vector>

namespace qor {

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

    // The package with the changes, written to path (through a temporary file and a rename).
    bool SaveAs(const std::string& path, std::string& error);
    bool Save(std::string& error) { return SaveAs(path_, error); }

    // The body's paragraph texts, one line each; a line break within a paragraph gives a line feed.
    std::string Text() const;

private:
    struct TParts;
    std::unique_ptr<TParts> parts_;
    std::string path_;
};

// Writes a minimal package whose body holds the given paragraphs (WordprocessingML <w:p> elements, the
// namespace prefix w declared): the report templates and test fixtures are made with it.
bool WriteDocxPackage(const std::string& path, const std::string& bodyParagraphsXml, std::string& error);

}  // namespace qor
