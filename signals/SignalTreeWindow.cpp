/*
 * Builds a window with one tab per tree, owns the tree stores and carries out the menu commands on
 * them. The stores exist from the constructor on, and all but the search tree's are entered in a
 * shared registry, whereas a view is made only when its page is first shown or asked for. The
 * panel, its owner window, the area callback and the tree font are therefore kept here as well:
 * existing views get them at once, later ones when they are made. A new font or charset also goes
 * to the client settings, and captions are converted with the current charset.
 */
#include "signals/SignalTreeWindow.h"

#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontDialog>
#include <QGuiApplication>
#include <QIntValidator>
#include <QLineEdit>
#include <QMenu>
#include <QScreen>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>

#include <cmath>

#include "curves/PanelState.h"
#include "curves/SaveFileDialog.h"
#include "datasources/CoordinationFlags.h"
#include "datasources/MessageBoxHook.h"
#include "model/ClientSettings.h"
#include "model/FileDialogTexts.h"
#include "model/UnitLang.h"
#include "platform/CodePage.h"
#include "platform/MenuSkin.h"
#include "platform/QtDialogTexts.h"
#include "signals/AmountStatistics.h"
#include "signals/PickedSignals.h"
#include "signals/SignalGroups.h"
#include "signals/SignalTreeBuild.h"
#include "signals/SignalTreeView.h"
#include "signals/TreeFontSize.h"
#include "signals/TreeSelection.h"
#include "signals/config/FieldRefusalBox.h"
#include "signals/search/SearchPage.h"

namespace qor {

// The window built last: the constructor sets it, and the destructor clears it if no later window
// has taken its place.
TForm5* Form5 = nullptr;

// The position in this table is also the row in the font dialog's combo box, which is filled in
// this order; the two functions below convert between row and charset number.
const std::array<TCharsetItem, 19> CharsetItems = {{
    {"ANSI_CHARSET", 0},      {"DEFAULT_CHARSET", 1},    {"SYMBOL_CHARSET", 2},
    {"MAC_CHARSET", 77},      {"SHIFTJIS_CHARSET", 128}, {"HANGEUL_CHARSET", 129},
    {"JOHAB_CHARSET", 130},   {"GB2312_CHARSET", 134},   {"CHINESEBIG5_CHARSET", 136},
    {"GREEK_CHARSET", 161},   {"TURKISH_CHARSET", 162},  {"VIETNAMESE_CHARSET", 163},
    {"HEBREW_CHARSET", 177},  {"ARABIC_CHARSET", 178},   {"BALTIC_CHARSET", 186},
    {"RUSSIAN_CHARSET", 204}, {"THAI_CHARSET", 222},     {"EASTEUROPE_CHARSET", 238},
    {"OEM_CHARSET", 255},
}};

// Charset 204 gives 15, for example. A number that is not in the table gives -1, which leaves the
// combo box without a chosen item.
int CharsetItemIndex(int charset) {
    for (size_t i = 0; i < CharsetItems.size(); ++i)
        if (CharsetItems[i].Charset == charset) return static_cast<int>(i);
    return -1;
}

// A row outside the table, such as the -1 of an empty choice, falls back to 1, DEFAULT_CHARSET.
int CharsetOfItem(int index) {
    if (index < 0 || static_cast<size_t>(index) >= CharsetItems.size()) return 1;
    return CharsetItems[index].Charset;
}

namespace {

// A static inside a function is built at its first use, so a writer can be installed even while
// other static objects are still being set up.
TConfigCsvWriter& configCsvWriter() {
    static TConfigCsvWriter writer;
    return writer;
}

}  // namespace

// An empty function uninstalls the writer; SaveConfigAs then returns before it shows a dialog.
void SetConfigCsvWriter(TConfigCsvWriter writer) {
    configCsvWriter() = std::move(writer);
}

bool ConfigCsvWriterInstalled() {
    return static_cast<bool>(configCsvWriter());
}

namespace {

// Per page: tree kind, group flag, group kind, channel level, caption (Label entry).
struct TPageSpec {
    int TreeKind;
    bool Group;
    int Kind;
    int ChannelLevel;
    int CaptionKey;
    int Slot;  // registry slot; -1 for the search tree
};
// The row is the page number, and the arrays of trees, views and holders use the same one, so a
// new order here moves them together. In the last two rows the channels lie at level 4 and 5, so
// tree code has to compare with ChannelLevel and not with a fixed 2.
constexpr TPageSpec kPages[kTreePageCount] = {
    {1, false, 0, 2, 417, kMainTreeSlot},
    {2, false, 0, 2, 418, -1},
    {3, true, 0, 2, 502, kFirstGroupTreeSlot + 0},
    {3, true, 1, 2, 583, kFirstGroupTreeSlot + 1},
    {3, true, 2, 2, 584, kFirstGroupTreeSlot + 2},
    {3, true, 3, 2, 585, kFirstGroupTreeSlot + 3},
    {3, true, 4, 2, 586, kFirstGroupTreeSlot + 4},
    {3, true, 5, 2, 666, kFirstGroupTreeSlot + 5},
    {3, true, 6, 2, 735, kFirstGroupTreeSlot + 6},
    {3, true, kGroupKindPlantSection, 4, 738, kGroup15TreeSlot},
    {3, true, kGroupKindPlantUnit, 5, 738, kGroup13TreeSlot},
};

constexpr int kExportTitleKey = 14;   // File 14 "Save config as"
constexpr int kSetFontTitleKey = 53;  // ShowTip 53 "Set signal tree font"
constexpr int kDefaultTreeFontSize = 8;

// The suffix is joined on before the conversion, so it passes through the same charset as the
// text.
QString text(LangSection section, int key, const char* suffix = "") {
    return toQString(LangText(section, key) + suffix, CurrentLang, UiCharset);
}

}  // namespace

TForm5::TForm5(QWidget* parent) : QWidget(parent) {
    Form5 = this;
    setObjectName("Form5");
    setWindowTitle("Setup");
    setFont(QFont("Arial", 9));
    pages_ = new QTabWidget(this);
    pages_->setTabPosition(QTabWidget::South);
    pages_->setUsesScrollButtons(true);
    // The dock decides the width (the user's saved one, however narrow).
    pages_->setMinimumSize(1, 1);
    setMinimumSize(1, 1);
    // The active tab's caption is bold.
    pages_->tabBar()->setStyleSheet("QTabBar::tab:selected { font-weight: bold; }");
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(pages_);
    for (int page = 0; page < kTreePageCount; ++page) {
        const TPageSpec& spec = kPages[page];
        trees_[page] = std::make_unique<TSignalTree>();
        TSignalTree& tree = *trees_[page];
        tree.TreeKind = spec.TreeKind;
        tree.GroupFlag = spec.Group;
        tree.GroupKind = spec.Kind;
        tree.ChannelLevel = spec.ChannelLevel;
        tree.Root()->Text = "QOR";
        tree.Root()->StateIndex = kStateConfigRoot;
        // A plain pointer: the window keeps the ownership, and the tree clears its slot in its own
        // destructor.
        if (spec.Slot >= 0) SignalTreeViews[spec.Slot] = &tree;
        // Only the first page is seen at start; the others hold their place until they are shown.
        if (page == 0) {
            pages_->addTab(ensurePage(page), QString());
            continue;
        }
        // An empty page with a layout, into which ensurePage later puts the view. The first page
        // has no holder; there the view itself is the tab.
        auto* holder = new QWidget(pages_);
        holder->setMinimumSize(1, 1);
        auto* holderLayout = new QVBoxLayout(holder);
        holderLayout->setContentsMargins(0, 0, 0, 0);
        holders_[page] = holder;
        pages_->addTab(holder, QString());
    }
    // Connected after the tabs are in, because adding the first tab already emits currentChanged.
    connect(pages_, &QTabWidget::currentChanged, this, [this](int page) {
        if (page >= 0 && page < kTreePageCount) ensurePage(page);
        ClearTreeSelection();
    });
    buildMenus();
    ApplyCaptions();
    SkinWindowMenus(this, xcPopupMenu);
}

TForm5::~TForm5() {
    // The views and their models go before the trees they show.
    delete pages_;
    pages_ = nullptr;
    // The views were descendants of pages_ and were deleted with it, so these pointers no longer
    // lead anywhere.
    views_.fill(nullptr);
    if (Form5 == this) Form5 = nullptr;
}

int TForm5::ActivePage() const {
    return pages_->currentIndex();
}

// May build the view on the way; null when no tab is current, since the index is then -1.
TSignalTreeView* TForm5::ActiveView() {
    const int page = ActivePage();
    return page >= 0 && page < kTreePageCount ? ensurePage(page) : nullptr;
}

// Returns the page's view and makes it at the first call, so it can be called freely. It does not
// check the page number; the callers have to keep it within 0 to kTreePageCount - 1.
TSignalTreeView* TForm5::ensurePage(int page) {
    if (views_[page] != nullptr) return views_[page];
    const TPageSpec& spec = kPages[page];
    QWidget* holder = holders_[page];
    auto* view = new TSignalTreeView(*trees_[page], holder != nullptr ? holder : pages_);
    view->setObjectName(page == 0   ? "TreeView1"
                        : page == 1 ? "TreeView2"
                                    : "TreeView_Group" + QString::number(spec.Kind));
    // The callback is stored in the view it captures, so the pointer cannot outlive its target.
    view->ShowNodeMenu = [this, view](TTreeNode* node, QPoint at) { showNodeMenu(view, node, at); };
    view->setMinimumSize(1, 1);
    view->SetPanel(panel_);
    view->SetOwner(owner_);
    view->AreaAdded = areaAdded_;
    if (treeFont_) view->setFont(*treeFont_);
    views_[page] = view;
    if (holder == nullptr) return view;
    QWidget* content = view;
    // On this page the search page is built around the view and takes its place in the holder's
    // layout.
    if (page == kSearchPage) {
        searchPage_ = new TSearchPage(view, holder);
        searchPage_->ApplyCaptions();
        content = searchPage_;
    }
    holder->layout()->addWidget(content);
    // A page being shown shows its new content at once.
    if (holder->isVisible()) content->show();
    return view;
}

void TForm5::SetPanel(TPanelA* panel, TOwnerWindow owner) {
    panel_ = panel;
    owner_ = owner;
    for (TSignalTreeView* view : views_) {
        if (view == nullptr) continue;
        view->SetPanel(panel);
        view->SetOwner(owner);
    }
}

void TForm5::SetAreaAdded(const std::function<void()>& areaAdded) {
    areaAdded_ = areaAdded;
    for (TSignalTreeView* view : views_)
        if (view != nullptr) view->AreaAdded = areaAdded;
}

// Has to run again after a change of UiCharset, because the texts are converted with the charset
// of that moment.
void TForm5::ApplyCaptions() {
    for (int page = 0; page < kTreePageCount; ++page)
        pages_->setTabText(page, text(LangSection::Label, kPages[page].CaptionKey));
    applyMenuCaptions();
    if (searchPage_ != nullptr) searchPage_->ApplyCaptions();
}

void TForm5::CollapseTree1Click() {
    const int page = ActivePage();
    // Works on the store, so no view has to be made for it.
    if (page >= 0 && page < kTreePageCount) CollapseToConnectionNode(trees_[page].get());
}

void TForm5::AmountStat1Click() {
    // Built at the first click and kept as a child of this window. The size is set only then, so a
    // later click does not undo a resize.
    if (amountStatistics_ == nullptr) {
        amountStatistics_ = new TForm13(this);
        // 0.618 of the screen width (halves to even), at least 760; the height 0.618 of that.
        const int screenWidth = screen() != nullptr ? screen()->geometry().width() : 1280;
        // A screen 1920 wide gives 1186.56, so 1187, and a height of 734. One 1000 wide gives 618,
        // which is raised to 760, with a height of 470.
        const int width = std::max(760, static_cast<int>(std::nearbyint(screenWidth * 0.618)));
        amountStatistics_->resize(width, static_cast<int>(std::nearbyint(width * 0.618)));
    }
    amountStatistics_->exec();
}

void TForm5::ExportSignalTree1Click() {
    // Looks at the main tree whichever page is active. The opened file's row is stored in the
    // top-level node, so the code climbs there from the selection; without a selection it is row
    // 0.
    TTreeNode* selected = trees_[0]->Selected();
    SaveConfigAs(toQString(LangText(LangSection::File, kExportTitleKey), CurrentLang, UiCharset),
                 selected != nullptr ? selected->TopLevelAncestor()->ImageIndex : 0);
}

void TForm5::SaveConfigAs(const QString& title, int row) {
    // The flag is both asked and held: the dialog runs an event loop of its own, from which this
    // function could otherwise be entered again. An early return added further down would have to
    // clear it too.
    if (CurveLoadBusy || !configCsvWriter()) return;
    CurveLoadBusy = true;
    TSaveFileDialog dialog(this);
    if (!ClientSettings.LastConfigFolder.empty())
        dialog.setDirectory(QFile::decodeName(QByteArray::fromStdString(ClientSettings.LastConfigFolder)));
    dialog.setWindowTitle(title);
    dialog.setNameFilter(FileKindFilter({"csv"}));
    if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty()) {
        const QString file = dialog.selectedFiles().front();
        // Remembered before the writer runs, so the folder is kept whatever the writer does. The
        // name is stored in the 8-bit file-name encoding that decodeName turns back above.
        ClientSettings.LastConfigFolder = QFile::encodeName(QFileInfo(file).absolutePath()).toStdString();
        // The writer may ask first (the chosen file is the served Config.csv): no hourglass over its
        // questions.
        configCsvWriter()(QFile::encodeName(file).toStdString(), row);
    }
    CurveLoadBusy = false;
}

void TForm5::ApplyTreeFont(const QFont& font) {
    treeFont_ = font;
    for (TSignalTreeView* view : views_)
        if (view != nullptr) view->setFont(font);
}

void TForm5::Setfont1Click() {
    QDialog dialog(this);
    dialog.setObjectName("SetTreeFontDialog");
    dialog.setWindowTitle(text(LangSection::ShowTip, kSetFontTitleKey));
    const auto fonts = QtDialogOfTheMoment<QFontDialog>(&dialog, TreeView1()->font());
    // As a plain widget the font dialog can sit in the layout of the outer one. Its own buttons
    // are left out because the outer dialog has OK and Cancel, and a native dialog could not be
    // embedded.
    fonts->setWindowFlags(Qt::Widget);
    fonts->setOptions(QFontDialog::NoButtons | QFontDialog::DontUseNativeDialog);
    auto* charsets = new QComboBox(&dialog);
    charsets->setObjectName("ComboBox1");
    for (const TCharsetItem& item : CharsetItems) charsets->addItem(item.Name);
    charsets->setCurrentIndex(CharsetItemIndex(UiCharset));
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    // A size the tree cannot keep is refused where it was typed, never stored as another one.
    connect(buttons, &QDialogButtonBox::accepted, &dialog, [&dialog, &fonts] {
        // An empty text means that the size is accepted; otherwise the dialog stays open with the
        // message at the field.
        const std::string refusal = TreeFontSizeRefusal(fonts->currentFont().pointSize());
        if (refusal.empty()) {
            dialog.accept();
            return;
        }
        // The size field is recognised by its integer validator. If none is found, the message
        // goes to the font dialog as a whole.
        QWidget* sizeField = fonts.get();
        for (QLineEdit* edit : fonts->findChildren<QLineEdit*>())
            if (qobject_cast<const QIntValidator*>(edit->validator()) != nullptr) sizeField = edit;
        ShowFieldRefusal(&dialog, sizeField, refusal);
    });
    connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    auto* layout = new QVBoxLayout(&dialog);
    layout->addWidget(fonts.get());
    layout->addWidget(charsets);
    layout->addWidget(buttons);
    // Cancel leaves here, before the font, the charset or the settings are touched.
    if (dialog.exec() != QDialog::Accepted) return;
    const QFont chosen = fonts->currentFont();
    ApplyTreeFont(chosen);
    // Has to precede ApplyCaptions below, which converts the captions with this charset.
    UiCharset = static_cast<uint8_t>(CharsetOfItem(charsets->currentIndex()));
    ClientSettings.UiCharset = UiCharset;
    // pointSize is -1 for a font sized in pixels; the clamp makes that 1, where the bare cast to
    // eight bits would give 255.
    ClientSettings.TreeFontSize = static_cast<uint8_t>(std::clamp(chosen.pointSize(), 1, kMaxTreeFontSize));
    ApplyCaptions();
    // Comes last, so the listener finds the font, the settings and the captions already changed.
    if (CharsetChosen) CharsetChosen();
}

// Goes back to Arial in 8 points and to charset 1, the same default that CharsetOfItem falls back
// to. The font passes through ApplyTreeFont, so pages that are made later get it as well.
void TForm5::Resetfont1Click() {
    QFont font("Arial");
    font.setPointSize(kDefaultTreeFontSize);
    ApplyTreeFont(font);
    UiCharset = 1;
    ClientSettings.UiCharset = UiCharset;
    ClientSettings.TreeFontSize = kDefaultTreeFontSize;
}

}  // namespace qor
