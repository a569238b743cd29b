/*
 * Generates the report templates as WordprocessingML body text and works out where a report's
 * template lies on disk. Small helpers produce paragraphs and numbered picture frames, and one
 * builder per form strings them together with placeholders in angle brackets. Reports later
 * replace these placeholders literally and fill frames by number, so placeholder spelling, frame
 * order and the frame count in each result have to agree with the code that fills them.
 */
#include "mill/ReportTemplates.h"

#include <pugixml.hpp>

#include <sstream>

#include "mill/WordReport.h"
#include "model/ClientSettings.h"

namespace qor {

namespace {

// One paragraph; the XML library escapes the text (placeholders are full of angle brackets).
std::string paragraph(const std::string& text, bool bold = false) {
    pugi::xml_document doc;
    pugi::xml_node p = doc.append_child("w:p");
    pugi::xml_node r = p.append_child("w:r");
    if (bold) r.append_child("w:rPr").append_child("w:b");
    pugi::xml_node t = r.append_child("w:t");
    // Without this attribute a word processor may drop leading and trailing spaces of the text.
    t.append_attribute("xml:space") = "preserve";
    t.text().set(text.c_str());
    std::ostringstream out;
    // The result is a fragment to be joined with others inside one body, so it carries no XML
    // declaration, and raw format adds no whitespace between the tags.
    doc.save(out, "", pugi::format_raw | pugi::format_no_declaration);
    return out.str();
}

// A frame across the text width, in the flow of the text; the picture replaces its caption.
std::string frame(int n) {
    // Written as plain text without escaping, which works because only a number is inserted.
    return "<w:p><w:pPr><w:framePr w:w=\"9600\" w:wrap=\"notBeside\" w:vAnchor=\"text\" w:hAnchor=\"margin\" "
           "w:xAlign=\"center\" w:y=\"1\"/></w:pPr><w:r><w:t>Picture " +
           std::to_string(n) + "</w:t></w:r></w:p>";
}

std::string lines(const std::vector<std::string>& texts) {
    std::string body;
    for (const std::string& t : texts) body += paragraph(t);
    return body;
}

TReportTemplate cylinder() {
    std::string body = paragraph("<Title>", true) + frame(1);
    body += paragraph("No.  Name  x1  x2  x2-x1  Max  Min  Mean  Unit", true);
    for (int n = 1; n <= 8; ++n) {
        std::string row;
        // The first digit is the row and the second the column, so row 2 reads <F20> <F21> up to
        // <F28>: nine fields under the nine headings above.
        for (int k = 0; k <= 8; ++k) row += (k ? "  <F" : "<F") + std::to_string(n) + std::to_string(k) + ">";
        body += paragraph(row);
    }
    return {"Cylinder.docx", body, 1};
}

TReportTemplate framedForm(const std::string& name, const std::vector<std::string>& captions,
                           bool frequency) {
    std::string body = paragraph("<Title>", true) + paragraph("Date: <Date>");
    for (size_t i = 0; i < captions.size(); ++i) {
        // Frames count from 1 but the frequency placeholders from 0: the first caption gets frame
        // 1 and <f0>, the third frame 3 and <f2>.
        body += paragraph(captions[i], true) + frame(static_cast<int>(i + 1));
        if (frequency) body += paragraph("<f" + std::to_string(i) + ">");
    }
    return {name, body, static_cast<int>(captions.size())};
}

TReportTemplate hysteresis() {
    std::string body = paragraph("<Title>", true) + frame(1) + frame(2);
    body += lines({"Start: <Date>", "Duration: <Last>", "Hysteresis: <Hysteresis>", "Position: <Position>",
                   "Base stroke: <Base stroke>", "Base load: <Base load>", "Cylinder: <Cylinder id>"});
    // The last value must equal the number of frame() calls in the body.
    return {"Cylinder Hysteresis.docx", body, 2};
}

TReportTemplate strip() {
    std::string body = paragraph("Strip quality report", true) + frame(1) + frame(2);
    body += lines({"User: <User>", "Coil No: <Coil No>", "Kind: <Kind>", "Thickness: <Thickness>",
                   "Width: <Width>", "Average thickness deviation: <Average thickness Deviation>",
                   "Min thickness deviation: <Min thickness Deviation>",
                   "Max thickness deviation: <Max thickness Deviation>", "Strip length: <Strip length>",
                   "Strip width: <Strip width>", "Head length: <HL>", "Tail length: <TL>",
                   "Body length: <BL>", "Tolerance: <Tolerance>", "In tolerance: <Percent>",
                   "Start: <Start time of recording>", "Duration: <Duration>"});
    return {"StripDOV.docx", body, 2};
}

// Builds eight area blocks; expression chooses their content and also ends the file name, giving
// StiffnessDOV1.docx or StiffnessDOV2.docx. The closing bracket is what keeps <t1> apart from
// <t11> when placeholders are replaced literally.
TReportTemplate stiffness(int expression) {
    std::string body = paragraph("<Title>", true) + paragraph("Force min: <ForceMin>") + frame(1);
    for (int i = 1; i <= 8; ++i) {
        const std::string n = std::to_string(i);
        body += paragraph("Area " + n + ": <z" + n + "> <t" + n + "> <t" + n + "1> <dt" + n + ">s", true);
        body += paragraph("Rolls: <" + n + "TB> <" + n + "TW> <" + n + "BW> <" + n + "BB>");
        // Here the suffix 1 marks the Os value, 2 the Ds value and no suffix the difference: area
        // 3 has <k31>, <k32> and <dk3>.
        if (expression == 1) {
            body += paragraph("Os: k <k" + n + "1> B <B" + n + "1> dx <dx" + n + "1> r <r" + n + "1> <s" + n +
                              "1> <d" + n + "1>");
            body += paragraph("Ds: k <k" + n + "2> B <B" + n + "2> dx <dx" + n + "2> r <r" + n + "2> <s" + n +
                              "2> <d" + n + "2>");
            body += paragraph("Os-Ds: dk <dk" + n + "> sk <sk" + n + "> dB <dB" + n + "> dDx <dDx" + n +
                              "> dr <dr" + n + ">");
        } else {
            // Any other expression lists fifteen force steps per area instead; area 3 at step 12
            // gives <3OS12> <3DS12> <3K12> <3DK12>.
            for (int j = 1; j <= 15; ++j) {
                const std::string m = std::to_string(j);
                body += paragraph(m + " MN: <" + n + "OS" + m + "> <" + n + "DS" + m + "> <" + n + "K" + m +
                                  "> <" + n + "DK" + m + ">");
            }
        }
    }
    return {"StiffnessDOV" + std::to_string(expression) + ".docx", body, 1};
}

}  // namespace

// Built afresh on each call. ListReportTemplates takes its file names from here, so an entry added
// to this list is also refused as a report's save target.
std::vector<TReportTemplate> ReportTemplates() {
    return {
        cylinder(),
        framedForm("Cylinder startup frictional.docx",
                   {"Start-up friction 1", "Start-up friction 2", "Start-up friction 3"}, false),
        framedForm("Cylinder frequency band.docx", {"Lower frequency", "Middle frequency", "High frequency"},
                   true),
        framedForm("Cylinder step response.docx",
                   {"Step 1", "Step 2", "Step 3", "Step 4", "Step 5", "Step 6"}, false),
        hysteresis(),
        strip(),
        stiffness(1),
        stiffness(2),
    };
}

std::string ReportTemplatePath(const std::string& reportName) {
    std::string name = reportName;
    // Only a lower-case ".doc" ending is cut, so "Cylinder.doc" and "Cylinder" both lead to
    // "Cylinder.docx". The length test comes first because size() - 4 would wrap around for
    // shorter names.
    if (name.size() >= 4 && name.compare(name.size() - 4, 4, ".doc") == 0) name.resize(name.size() - 4);
    std::string folder = ProgramFolder();
    // An empty folder gets no slash, which keeps the path relative instead of pointing at the
    // root.
    if (!folder.empty() && folder.back() != '/') folder += '/';
    return folder + name + ReportExtension;
}

}  // namespace qor
