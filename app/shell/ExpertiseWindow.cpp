/*
 * Shows the expertise tree beside the picture and text of a chosen document. A showing scans all
 * roots into plain nodes and copies these into tree items, whose data roles hold the caption
 * bytes, the topic and the kind of node. A double click passes the item to ShowDocument, which
 * reads the roles back, looks for the text file and then the picture file, and fills the two
 * panes. Names are decoded only for display, while files are looked up with the bytes found on
 * disk.
 */
#include "app/shell/ExpertiseWindow.h"

#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QSplitter>
#include <QStyle>
#include <QTreeWidget>
#include <QVBoxLayout>


#include "app/shell/ExpertiseLibrary.h"
#include "app/shell/JpegFile.h"
#include "curves/DialogTexts.h"
#include "curves/PanelState.h"
#include "model/ClientSettings.h"
#include "model/ProgramFolders.h"
#include "model/TextInput.h"
#include "model/UnitLang.h"
#include "platform/CodePage.h"

namespace qor {

namespace {

constexpr int kExpertiseCaption = 88;  // Label 88 "Expertise"
// Qt::UserRole itself holds the node's caption bytes, so these two roles start one above it.
constexpr int kStateImageRole = Qt::UserRole + 1;
constexpr int kTopicRole = Qt::UserRole + 2;

QString expertiseCaption() {
    return DialogText(langPosition(LangSection::Label, kExpertiseCaption));
}

QString nodeText(const std::string& bytes) {
    return toQString(bytes, CurrentLang, UiCharset);
}

void addNodes(QTreeWidgetItem* parent, const std::vector<TExpertiseNode>& nodes, const std::string& topic,
              const QIcon& folder, const QIcon& document) {
    for (const TExpertiseNode& node : nodes) {
        auto* item = new QTreeWidgetItem(parent, {nodeText(node.Caption)});
        item->setData(0, kStateImageRole, node.StateImage);
        item->setIcon(0, node.StateImage == kExpertiseDocumentImage ? document : folder);
        // A document belongs to the node above it, a topic to itself. The topic argument is empty
        // at the top level, where the nodes are topics.
        const std::string& owner = node.StateImage == kExpertiseDocumentImage ? topic : node.Caption;
        // Kept as bytes, because decoded text might not turn back into the same file name.
        item->setData(0, kTopicRole, QByteArray::fromStdString(owner));
        item->setData(0, Qt::UserRole, QByteArray::fromStdString(node.Caption));
        addNodes(item, node.Children, node.Caption, folder, document);
    }
}

}  // namespace

// The backslash is added here because the library appends names directly to this folder.
TForm10::TForm10(QWidget* parent, std::string programFolder)
    : QDialog(parent), commandLineFolder_(std::move(programFolder) + "\\") {
    setObjectName("Form10");
    QFont font = this->font();
    font.setPointSize(ClientSettings.TreeFontSize);
    setFont(font);
    resize(760, 520);
    tree_ = new QTreeWidget(this);
    tree_->setObjectName("TreeView1");
    tree_->setHeaderHidden(true);
    tree_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Made once and kept for the window's life; FormShow replaces only its children.
    root_ = new QTreeWidgetItem(tree_, {QStringLiteral("Expertise")});
    root_->setData(0, kStateImageRole, kExpertiseFolderImage);
    root_->setData(0, Qt::UserRole, QByteArray("Expertise"));
    image_ = new QLabel(this);
    image_->setObjectName("Image1");
    // The pixmap is stretched over the whole label, whatever its proportions.
    image_->setScaledContents(true);
    // A label's size hint follows its pixmap, so without an explicit minimum a large picture would
    // keep the splitter from making this pane smaller.
    image_->setMinimumSize(1, 1);
    memo_ = new QPlainTextEdit(this);
    memo_->setObjectName("Memo1");
    memo_->setReadOnly(true);
    memo_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    auto* right = new QSplitter(Qt::Vertical, this);
    right->addWidget(image_);
    right->addWidget(memo_);
    // The picture above takes the larger part; the text below scrolls.
    right->setStretchFactor(0, 2);
    right->setStretchFactor(1, 1);
    right->setSizes({340, 180});
    auto* split = new QSplitter(Qt::Horizontal, this);
    split->addWidget(tree_);
    split->addWidget(right);
    split->setStretchFactor(1, 3);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(split);
    connect(tree_, &QTreeWidget::itemDoubleClicked, this,
            [this](QTreeWidgetItem* item) { ShowDocument(item); });
    // Any mouse button selects the node under it, the right one too.
    tree_->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(tree_, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        if (QTreeWidgetItem* item = tree_->itemAt(at)) tree_->setCurrentItem(item);
    });
}

void TForm10::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    FormShow();
}

void TForm10::FormShow() {
    setWindowTitle(expertiseCaption());
    const QIcon folder = style()->standardIcon(QStyle::SP_DirIcon);
    const QIcon document = style()->standardIcon(QStyle::SP_FileIcon);
    root_->setIcon(0, folder);
    // Each showing lists the library as it is now: the tree is built anew rather than appended to.
    qDeleteAll(root_->takeChildren());
    // All roots are gathered in one tree before any item is made, since a document found in an
    // earlier root has to be known when a later one is scanned.
    TExpertiseNode scanned{"Expertise", kExpertiseFolderImage, {}};
    for (const std::string& rootFolder : ExpertiseRoots(ExeDir, commandLineFolder_))
        ScanExpertiseRoot(scanned, rootFolder);
    // The scanned root itself is not copied: root_ stands for it, and its children begin with an
    // empty topic.
    addNodes(root_, scanned.Children, {}, folder, document);
    root_->setExpanded(true);
}

void TForm10::ShowDocument(QTreeWidgetItem* item) {
    if (item == nullptr || item->data(0, kStateImageRole).toInt() != kExpertiseDocumentImage) return;
    const std::string topic = item->data(0, kTopicRole).toByteArray().toStdString();
    const std::string document = item->data(0, Qt::UserRole).toByteArray().toStdString();
    // Topic A and document b give the caption followed by " A[b]". The title is set before the
    // files are read, so it changes even if reading fails.
    setWindowTitle(expertiseCaption() + QLatin1Char(' ') + nodeText(topic) + QLatin1Char('[') +
                   nodeText(document) + QLatin1Char(']'));
    // An unreadable text or a damaged picture ends here, leaving what is shown.
    const std::string text = FindExpertiseFile(ExeDir, commandLineFolder_, topic, document, ".txt");
    // Without a text file the memo is emptied, so that the former document's text does not stand
    // under the new title; the picture is still looked for.
    if (text.empty()) {
        memo_->clear();
    } else {
        TTextInput input;
        const TTextInputStatus status = ReadTextInput(text, input);
        // An empty file counts as read. With any other status both panes keep what they show, as
        // the picture is not reached.
        if (status != TTextInputStatus::Read && status != TTextInputStatus::Empty) return;
        memo_->setPlainText(nodeText(input.Text));
    }
    const std::string picture = FindExpertiseFile(ExeDir, commandLineFolder_, topic, document, ".jpg");
    // A document may have a text alone; the former picture is then removed.
    if (picture.empty()) {
        image_->clear();
        return;
    }
    const QImage decoded = ReadJpegFile(picture);
    // The image is null when the file could not be read or decoded, and the label then keeps its
    // picture.
    if (decoded.isNull()) return;
    image_->setPixmap(QPixmap::fromImage(decoded));
}

}  // namespace qor
