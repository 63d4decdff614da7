/*
 * Shows the resource library as a tree of packages and files with a search page beside it, and
 * carries out the user's commands on both. LoadResourceTree builds a ResourceNode from each row,
 * and the node's `rec` is what later commands send back to the database. A command writes to the
 * database first and changes the tree only once the write is committed; when the row turns out to
 * be gone, the tree is loaded anew. Search hits live twice, as rows of MyListBox1 and as records
 * in `hits_`, and the two must keep the same order. `db` and the two setup dialogs must be set
 * before the commands run, while `navigate` and `removed` may stay empty.
 */
#include "reference/UserDiy.h"

#include "reference/Controllers.h"
#include "reference/Frames.h"
#include "reference/Glyphs.h"
#include "platform/Messages.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProgressDialog>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>
#include <QTimer>
#include <QToolTip>
#include <QVBoxLayout>

#include <algorithm>
#include <unordered_map>

namespace tesmora::reference {

namespace {

// Creates both buttons and passes them back through the references. Cancel is wired here, but OK
// is not: Tressetup checks its input first, while Trespsetup accepts at once.
QHBoxLayout* OkCancel(QDialog* dialog, QPushButton*& ok, QPushButton*& cancel)
{
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    ok = Named(new QPushButton("确定", dialog), "Button1");
    cancel = Named(new QPushButton("取消", dialog), "Button2");
    ok->setDefault(true);
    row->addWidget(ok);
    row->addWidget(cancel);
    QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    return row;
}

constexpr const char* kResourceFileFilter =
    "网页文件 (*.html *.htm);;文本、文档文件 (*.txt *.doc);;图片文件 (*.bmp *.gif *.jpg *.jpeg);;所有文件 (*)";

} // namespace

// ---- Dialogs ----

Tressetup::Tressetup(QWidget* parent) : QDialog(parent)
{
    setObjectName("ressetup");
    setWindowTitle("资源文件设置");
    auto* layout = new QGridLayout(this);
    layout->addWidget(Named(new QLabel("资源文件标题", this), "Label1"), 0, 0);
    Edit1 = Named(new QLineEdit(this), "Edit1");
    Edit1->setMaxLength(static_cast<int>(kTitleChars));
    layout->addWidget(Edit1, 0, 1, 1, 2);
    CheckBox1 = Named(new QCheckBox("使用自动命名", this), "CheckBox1");
    layout->addWidget(CheckBox1, 1, 1, 1, 2);
    layout->addWidget(Named(new QLabel("选择资源文件", this), "Label2"), 2, 0);
    Edit2 = Named(new QLineEdit(this), "Edit2");
    Edit2->setMinimumWidth(260);
    layout->addWidget(Edit2, 2, 1);
    SpeedButton1 = Named(new QToolButton(this), "SpeedButton1");
    SpeedButton1->setText("...");
    layout->addWidget(SpeedButton1, 2, 2);
    layout->addLayout(OkCancel(this, Button1, Button2), 3, 0, 1, 3);
    // A function member, so the way a file is chosen can be replaced. This one starts from the
    // path already in Edit2 and gives nullopt when the user cancels.
    chooseFile = [this]() -> std::optional<std::string> {
        const QString path = QFileDialog::getOpenFileName(this, "选择资源文件", Edit2->text(), kResourceFileFilter);
        if (path.isEmpty())
            return std::nullopt;
        return path.toStdString();
    };
    connect(SpeedButton1, &QToolButton::clicked, this, [this] { SpeedButton1Click(); });
    // `clicked` comes from the user's click and not from setChecked or setEnabled, so code that
    // opens the dialog must set the state of Edit1 itself, as AddResource does.
    connect(CheckBox1, &QCheckBox::clicked, this, [this] { CheckBox1Click(); });
    connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
}

void Tressetup::SpeedButton1Click()
{
    // A cancelled choice leaves the path in Edit2 as it was.
    if (const std::optional<std::string> path = chooseFile())
        Edit2->setText(QString::fromStdString(*path));
}

void Tressetup::CheckBox1Click() { Edit1->setEnabled(!CheckBox1->isChecked()); }

void Tressetup::Button1Click()
{
    // Returning without accept() keeps the dialog open. An empty title is let through, since
    // AddResource then makes one up.
    if (Edit2->text().isEmpty()) {
        SayError("请先选择资源文件！");
        Edit2->setFocus();
        return;
    }
    accept();
}

Trespsetup::Trespsetup(QWidget* parent) : QDialog(parent)
{
    setObjectName("respsetup");
    setWindowTitle("资源包设置");
    auto* layout = new QGridLayout(this);
    layout->addWidget(Named(new QLabel("资源包标题", this), "Label1"), 0, 0);
    Edit1 = Named(new QLineEdit(this), "Edit1");
    Edit1->setMaxLength(static_cast<int>(kTitleChars));
    Edit1->setMinimumWidth(220);
    layout->addWidget(Edit1, 0, 1);
    CheckBox1 = Named(new QCheckBox("使用自动命名", this), "CheckBox1");
    layout->addWidget(CheckBox1, 1, 1);
    layout->addLayout(OkCancel(this, Button1, Button2), 2, 0, 1, 2);
    // Needs no check: a package has no path, and an empty title is replaced by an automatic one.
    connect(Button1, &QPushButton::clicked, this, &QDialog::accept);
}

// ---- The hit list ----

std::optional<QString> TMyListBox::ShowItemHint(const QPoint& pos) const
{
    // Three answers are possible: nullopt where there is no item, an empty text where the item
    // fits, and the item's text where it is cut off.
    const QListWidgetItem* item = itemAt(pos);
    if (!item)
        return std::nullopt;
    int width = fontMetrics().horizontalAdvance(item->text());
    // The margin is counted in: a text of 100 pixels in a framed list counts as 106 and gets a
    // hint in a viewport of 104.
    width += frameShape() == QFrame::NoFrame ? 2 : 6;
    return width > viewport()->width() ? item->text() : QString();
}

bool TMyListBox::viewportEvent(QEvent* event)
{
    if (event->type() == QEvent::ToolTip) {
        const auto* help = static_cast<QHelpEvent*>(event);
        if (const std::optional<QString> hint = ShowItemHint(help->pos())) {
            if (hint->isEmpty()) {
                QToolTip::hideText();
            } else {
                // Laid over the item, so that the whole text shows in place.
                const QRect rect = visualItemRect(itemAt(help->pos()));
                // Passing `rect` makes the tip vanish when the mouse leaves the item.
                QToolTip::showText(viewport()->mapToGlobal(rect.topLeft()), PlainToolTip(*hint), viewport(), rect);
            }
        }
        // The event ends here even without a hint, so the base class does not show a tip of its
        // own.
        return true;
    }
    return QListWidget::viewportEvent(event);
}

// ---- The tree ----

void ResourceNode::SetPicture(int index)
{
    // Drawn once; every node shares the three pictures.
    static const QIcon pictures[] = {ResourceNodeIcon(0), ResourceNodeIcon(1), ResourceNodeIcon(2)};
    // The index must be 0, 1 or 2: folded package, open package, file. It is kept beside the icon
    // because the expand and collapse handlers read it to tell packages from files.
    picture = index;
    setIcon(0, pictures[index]);
}

void ResourceTreeView::keyReleaseEvent(QKeyEvent* event)
{
    // The base class goes first. The tree moved its current item when the key was pressed, so
    // `keyUp` finds the new one.
    QTreeWidget::keyReleaseEvent(event);
    if (keyUp)
        keyUp(event->key());
}

ResourceTreeView::ResourceTreeView(QWidget* parent) : QTreeWidget(parent)
{
    // A stretched last section would override the width that FitColumn sets.
    header()->setStretchLastSection(false);
    // Fitted once the changes of one command are all in.
    const auto later = [this] {
        // Many signals lead to one fit: loading a hundred nodes starts a single timer, which fires
        // when control returns to the event loop. With `this` as its context, the timer does
        // nothing once the view is destroyed.
        if (fitPending_)
            return;
        fitPending_ = true;
        QTimer::singleShot(0, this, [this] { FitColumn(); });
    };
    connect(this, &QTreeWidget::itemExpanded, this, later);
    connect(this, &QTreeWidget::itemCollapsed, this, later);
    connect(this, &QTreeWidget::itemChanged, this, later);
    connect(model(), &QAbstractItemModel::rowsInserted, this, later);
    connect(model(), &QAbstractItemModel::rowsRemoved, this, later);
}

void ResourceTreeView::FitColumn()
{
    // Cleared first, so that a change arriving from now on can ask for another fit.
    fitPending_ = false;
    // The column is at least as wide as the view and otherwise as wide as its contents: 300 pixels
    // of text in a view of 200 give 300 and a scroll bar, while 120 give 200.
    header()->resizeSection(0, std::max(sizeHintForColumn(0), viewport()->width()));
}

bool ResourceTreeView::viewportEvent(QEvent* event)
{
    if (event->type() == QEvent::Resize)
        FitColumn();
    return QTreeWidget::viewportEvent(event);
}

void ResourceTreeView::mousePressEvent(QMouseEvent* event)
{
    // Any button selects the node under the mouse, so that the pop-up menu
    // acts on it.
    if (QTreeWidgetItem* item = itemAt(event->position().toPoint()); item && item != currentItem())
        setCurrentItem(item);
    // Called after the current item has changed, and with it the enabled commands through
    // TreeView1Change, so a menu opened by this press already suits the node.
    QTreeWidget::mousePressEvent(event);
}

namespace {

// Renaming in place: the frame decides whether the new title is taken.
class TitleDelegate : public QStyledItemDelegate {
public:
    TitleDelegate(Tuserdiy* frame, QObject* parent) : QStyledItemDelegate(parent), frame_(frame) {}
    // The model is deliberately not written here. TreeView1Edited sets the node's text after the
    // database has taken the title, so a refused title leaves the old one showing. An unchanged
    // title causes no write.
    void setModelData(QWidget* editor, QAbstractItemModel*, const QModelIndex& index) const override
    {
        auto* line = qobject_cast<QLineEdit*>(editor);
        auto* node = static_cast<ResourceNode*>(frame_->TreeView1->itemFromIndex(index));
        if (line && node && line->text() != node->text(0))
            frame_->TreeView1Edited(node, line->text());
    }

private:
    Tuserdiy* frame_;
};

} // namespace

Tuserdiy::Tuserdiy(QWidget* parent) : QFrame(parent)
{
    setObjectName("userdiy1");
    // The dialogs are run through this member, which can be replaced; the result is compared with
    // QDialog::Accepted.
    runModal = [](QDialog& d) { return d.exec(); };
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    PageControl1 = Named(new QTabWidget(this), "PageControl1");
    PageControl1->setTabPosition(QTabWidget::South);
    PageControl1->setDocumentMode(true);
    layout->addWidget(PageControl1);

    TreeView1 = Named(new ResourceTreeView, "TreeView1");
    TreeView1->setHeaderHidden(true);
    TreeView1->setIndentation(25);
    TreeView1->setIconSize(QSize(22, 22));
    TreeView1->setFont(SongFont(13));
    TreeView1->setContextMenuPolicy(Qt::CustomContextMenu);
    TreeView1->setEditTriggers(QAbstractItemView::EditKeyPressed | QAbstractItemView::SelectedClicked);
    // The view does not own its delegate, so the tree is made its parent and deletes it.
    TreeView1->setItemDelegate(new TitleDelegate(this, TreeView1));
    PageControl1->addTab(TreeView1, "资源浏览页");

    auto* search = new QWidget;
    search->setObjectName("TabSheet2");
    auto* s = new QVBoxLayout(search);
    s->setContentsMargins(6, 6, 6, 6);
    s->addWidget(Named(new QLabel("查找内容", search), "Label1"));
    ComboBox1 = Named(new QComboBox(search), "ComboBox1");
    ComboBox1->setEditable(true);
    // The box adds nothing by itself; RememberSearchText decides what enters the list.
    ComboBox1->setInsertPolicy(QComboBox::NoInsert);
    s->addWidget(ComboBox1);
    auto* row = new QHBoxLayout;
    Button1 = Named(new QPushButton("查找", search), "Button1");
    row->addWidget(Button1);
    row->addStretch(1);
    s->addLayout(row);
    CheckBox1 = Named(new QCheckBox("仅在标题中查找", search), "CheckBox1");
    CheckBox1->setChecked(true);
    CheckBox2 = Named(new QCheckBox("查找内容完全匹配", search), "CheckBox2");
    s->addWidget(CheckBox1);
    s->addWidget(CheckBox2);
    MyListBox1 = Named(new TMyListBox(search), "MyListBox1");
    MyListBox1->setFont(SongFont(13));
    s->addWidget(MyListBox1, 1);
    PageControl1->addTab(search, "资源搜索页");

    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName("PopupMenu1");
    const auto item = [&](const char* name, const char* text) {
        QAction* a = PopupMenu1->addAction(text);
        a->setObjectName(name);
        return a;
    };
    mi_addfile = item("mi_addfile", "增加资源文件");
    mi_delfile = item("mi_delfile", "删除资源文件");
    mi_modifile = item("mi_modifile", "修改资源文件属性");
    PopupMenu1->addSeparator();
    mi_newpkg = item("mi_newpkg", "新建资源包");
    mi_delpkg = item("mi_delpkg", "删除资源包");
    // Matches a selected package until the first call of UpdateDiyActions.
    mi_delfile->setEnabled(false);
    mi_modifile->setEnabled(false);

    connect(mi_addfile, &QAction::triggered, this, [this] { mi_addfileClick(); });
    connect(mi_delfile, &QAction::triggered, this, [this] { mi_delfileClick(); });
    connect(mi_modifile, &QAction::triggered, this, [this] { mi_modifileClick(); });
    connect(mi_newpkg, &QAction::triggered, this, [this] { mi_newpkgClick(); });
    connect(mi_delpkg, &QAction::triggered, this, [this] { mi_delpkgClick(); });
    // A scroll area reports this position relative to its viewport, so the viewport has to map it,
    // not the tree.
    connect(TreeView1, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { PopupMenu1->popup(TreeView1->viewport()->mapToGlobal(at)); });
    connect(TreeView1, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem* node) { TreeView1Change(node); });
    // Also sent for a click on the node that is already current, so a file can be opened again. A
    // change of the current item alone just updates the commands.
    connect(TreeView1, &QTreeWidget::itemClicked, this, [this] { TreeView1Click(); });
    connect(TreeView1, &QTreeWidget::itemExpanded, this, [](QTreeWidgetItem* node) {
        // Only a folded package becomes an open one; a file keeps picture 2.
        if (auto* n = static_cast<ResourceNode*>(node); n->picture == 0)
            n->SetPicture(1);
    });
    connect(TreeView1, &QTreeWidget::itemCollapsed, this, [](QTreeWidgetItem* node) {
        if (auto* n = static_cast<ResourceNode*>(node); n->picture == 1)
            n->SetPicture(0);
    });
    TreeView1->keyUp = [this](int key) { TreeView1KeyUp(key); };
    connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
    // The hit is passed on as its row, which is also its index in `hits_`.
    connect(MyListBox1, &QListWidget::itemClicked, this,
            [this](QListWidgetItem* hit) { MyListBox1Click(MyListBox1->row(hit)); });
}

// Deletes all nodes, so a ResourceNode pointer taken earlier must not be used afterwards.
void Tuserdiy::ClearResourceTree() { TreeView1->clear(); }

void Tuserdiy::LoadResourceTree()
{
    // While `loading_` is set, TreeView1Change ignores the changes of the current item that
    // replacing the nodes brings about.
    BusyScope loading(loading_);
    // The rows are read before the old tree is cleared. If reading throws or finds nothing, the
    // tree stays as it was.
    const std::vector<diyrec> rows = ReadResourceRows(*db);
    if (rows.empty())
        return;
    ClearResourceTree();
    // Each row goes under its parent's node, found by id; the rows come
    // with every package before its contents. The nodes are put together
    // outside the tree and handed to it at once.
    std::unordered_map<std::string, ResourceNode*> nodes;
    QList<QTreeWidgetItem*> top;
    for (const diyrec& rec : rows) {
        ResourceNode* parent = nullptr;
        // The root is the one row that needs no parent. When a package is left out, its contents
        // are too, since its id never enters `nodes`.
        if (rec.resid != kRootResId) {
            const auto found = nodes.find(rec.parentid);
            if (found == nodes.end())
                continue; // a row whose package is gone stays out of the tree
            parent = found->second;
        }
        auto* node = new ResourceNode(rec);
        node->setText(0, QString::fromStdString(rec.titlename));
        // Tree items cannot be edited by default; renaming in place needs this flag.
        node->setFlags(node->flags() | Qt::ItemIsEditable);
        node->SetPicture(rec.restype == 1 ? 2 : 0);
        if (parent)
            parent->addChild(node);
        else
            top.append(node);
        // Entered after the node is made, so that rows further on can find it as their parent.
        nodes[rec.resid] = node;
    }
    TreeView1->addTopLevelItems(top);
    TreeView1->collapseAll();
    TreeView1->setCurrentItem(RootNode());
    loading_ = false;
    // Called directly, because TreeView1Change ignored the selection of the root, which is a
    // package.
    UpdateDiyActions(false);
}

// A null node is no package. The cast relies on the tree holding ResourceNode items only.
bool Tuserdiy::IsPackageNode(const QTreeWidgetItem* node)
{
    return node && static_cast<const ResourceNode*>(node)->rec.restype == 0;
}

// Null when nothing is selected, which callers must check.
ResourceNode* Tuserdiy::SelectedNode() const { return static_cast<ResourceNode*>(TreeView1->currentItem()); }

ResourceNode* Tuserdiy::RootNode() const { return static_cast<ResourceNode*>(TreeView1->topLevelItem(0)); }

// Takes the titles from the tree as it stands, not from the database; `parent` must not be null.
std::string Tuserdiy::AutoResourceTitle(const QTreeWidgetItem* parent, int kind) const
{
    std::vector<std::string> titles;
    for (int i = 0; i < parent->childCount(); ++i)
        titles.push_back(parent->child(i)->text(0).toStdString());
    // The namespace has to be written out, since the bare name would find this member function.
    // The same holds for UpdateDiyActions and SearchResources.
    return reference::AutoResourceTitle(titles, kind);
}

void Tuserdiy::UpdateDiyActions(bool fileSelected)
{
    const DiyActions a = reference::UpdateDiyActions(fileSelected);
    mi_addfile->setEnabled(a.mi_addfile);
    mi_delfile->setEnabled(a.mi_delfile);
    mi_modifile->setEnabled(a.mi_modifile);
    mi_newpkg->setEnabled(a.mi_newpkg);
    mi_delpkg->setEnabled(a.mi_delpkg);
    // The tool buttons are not created by the constructor and may be null, hence the test in the
    // loop.
    const std::pair<QToolButton*, bool> buttons[] = {{SpeedButton23, a.newPackageButton},
                                                     {SpeedButton24, a.deletePackageButton},
                                                     {SpeedButton27, a.addFileButton},
                                                     {SpeedButton28, a.deleteFileButton}};
    for (const auto& [button, on] : buttons)
        if (button)
            button->setEnabled(on);
}

void Tuserdiy::AddResourceNode(const diyrec& rec)
{
    // The new node goes under the current selection, which must still be the package whose id is
    // in rec.parentid.
    ResourceNode* parent = SelectedNode();
    if (!IsPackageNode(parent))
        return;
    auto* node = new ResourceNode(rec);
    node->setText(0, QString::fromStdString(rec.titlename));
    node->setFlags(node->flags() | Qt::ItemIsEditable);
    node->SetPicture(rec.restype == 1 ? 2 : 0);
    parent->addChild(node);
    // The new resource is seen at once, under a collapsed package too.
    for (QTreeWidgetItem* up = parent; up; up = up->parent())
        up->setExpanded(true);
    // This runs TreeView1Change, so the commands follow the new node: after adding a file, the
    // commands for adding are off until a package is selected again.
    TreeView1->setCurrentItem(node);
    TreeView1->scrollToItem(node);
}

// Adds a package (0) or a file (1) to the selected package. The order is dialog, title, check,
// database and then tree, and giving up at any step leaves both database and tree unchanged.
void Tuserdiy::AddResource(int kind)
{
    ResourceNode* parent = SelectedNode();
    if (!IsPackageNode(parent))
        return;
    QLineEdit* title = kind == 0 ? respsetup->Edit1 : ressetup->Edit1;
    QCheckBox* automatic = kind == 0 ? respsetup->CheckBox1 : ressetup->CheckBox1;
    // The dialogs open empty: the texts of their last use would add the
    // same resource again.
    title->clear();
    if (kind == 1) {
        // mi_modifileClick uses the same dialog and leaves its title and check box disabled, so
        // both are set up again here.
        ressetup->Edit2->clear();
        ressetup->CheckBox1->setEnabled(true);
        ressetup->Edit1->setEnabled(!ressetup->CheckBox1->isChecked());
    }
    if (runModal(kind == 0 ? static_cast<QDialog&>(*respsetup) : static_cast<QDialog&>(*ressetup)) !=
        QDialog::Accepted)
        return;
    diyrec rec;
    rec.restype = static_cast<uint8_t>(kind);
    // A typed title counts only if automatic naming is off and the title is not empty. Otherwise a
    // package that holds 新资源包2 gives the next one 新资源包3.
    rec.titlename = !automatic->isChecked() && !title->text().isEmpty() ? title->text().toStdString()
                                                                         : AutoResourceTitle(parent, kind);
    rec.parentid = parent->rec.resid;
    if (kind == 1)
        rec.resinfo = ressetup->Edit2->text().toStdString();
    if (!ValueCheck().Chars(kind == 0 ? "资源包标题" : "资源文件标题", rec.titlename, kTitleChars).SayIfBad())
        return;
    // Puts the new id into rec.resid. The node made below needs it, as later changes and deletions
    // find the row by that id.
    if (!AddResourceRecord(*db, rec))
        return;
    AddResourceNode(rec);
    // The new file is selected: a page or picture shows in the pane, as after
    // a click on it (a file that the desktop opens is opened by a click only).
    const AddressKind shown = ClassifyAddress(rec.resinfo);
    // OpenSelected acts on the new node because AddResourceNode has just made it current.
    if (kind == 1 && (shown == AddressKind::Page || shown == AddressKind::Picture))
        OpenSelected();
}

void Tuserdiy::mi_newpkgClick() { AddResource(0); }
void Tuserdiy::mi_addfileClick() { AddResource(1); }

// Callers must not touch their node after this call, as loading the tree deletes the old nodes.
void Tuserdiy::ReloadAfterGone()
{
    SayError("这项资源已不在资料库中（可能被另一个程序删除），资源树已重新载入。");
    CatchDbError([this] { LoadResourceTree(); }, "resdiy");
}

namespace {
// Counts everything below the node but not the node itself: a file and a package with two files
// give 2 + 2 = 4.
int CountBelow(const QTreeWidgetItem* node)
{
    int n = node->childCount();
    for (int i = 0; i < node->childCount(); ++i)
        n += CountBelow(node->child(i));
    return n;
}

// The records of a node and of every node below it.
void RecordsBelow(const QTreeWidgetItem* node, std::vector<diyrec>& out)
{
    // An item of another class adds no record, but the nodes below it are still visited.
    if (const auto* r = dynamic_cast<const ResourceNode*>(node))
        out.push_back(r->rec);
    for (int i = 0; i < node->childCount(); ++i)
        RecordsBelow(node->child(i), out);
}
} // namespace

void Tuserdiy::DeleteSelected(bool file)
{
    ResourceNode* node = SelectedNode();
    // The root has no parent and therefore cannot be deleted.
    if (!node || !node->parent())
        return;
    const std::string title = node->text(0).toStdString();
    const std::string question =
        IsPackageNode(node) ? "确定要删除资源包“" + title + "”及其中的 " + std::to_string(CountBelow(node)) + " 项资源吗？"
                            : "确定要删除资源文件“" + title + "”吗？";
    if (platform::CurrentMessageSink().Ask(question, kProductTitle, platform::AskButtons::OkCancel) !=
        platform::Answer::Ok)
        return;
    const WriteStatus status = DeleteResourceTree(*db, node->rec.resid);
    if (status == WriteStatus::Gone)
        ReloadAfterGone();
    // This return must come before any further use of `node`: after Gone, the reload may already
    // have deleted it.
    if (status != WriteStatus::Committed)
        return;
    // Nothing goes on showing what was deleted: its search hits go, and the
    // pane is told which files went.
    std::vector<diyrec> gone;
    // Collected while the nodes still exist; the records are copies and outlive them.
    RecordsBelow(node, gone);
    std::vector<std::string> files;
    for (const diyrec& r : gone) {
        if (r.restype == 1)
            files.push_back(r.resinfo);
        // Runs from the last hit to the first, so that removing one does not shift those still to
        // be tested.
        for (size_t i = hits_.size(); i-- > 0;)
            if (hits_[i].resid == r.resid) {
                hits_.erase(hits_.begin() + static_cast<std::ptrdiff_t>(i));
                // takeItem hands the item over to the caller, so it has to be deleted here. The
                // same index is removed from `hits_` and the list to keep them in step.
                delete MyListBox1->takeItem(static_cast<int>(i));
            }
    }
    QTreeWidgetItem* parent = node->parent();
    // Counted while `node` is still in the tree, so 1 means that the package is about to become
    // empty.
    if (parent->childCount() == 1) {
        // The last child: the package folds up with all below it.
        TreeView1->collapseItem(parent);
        for (int i = 0; i < parent->childCount(); ++i)
            TreeView1->collapseItem(parent->child(i));
        if (file)
            UpdateDiyActions(false);
    }
    // Takes the node and everything below it out of the tree.
    delete node;
    // Told last, when the tree and the hits no longer show the deleted files; for an empty package
    // the list is empty.
    if (removed)
        removed(files);
}

void Tuserdiy::mi_delfileClick() { DeleteSelected(true); }
void Tuserdiy::mi_delpkgClick() { DeleteSelected(false); }

void Tuserdiy::mi_modifileClick()
{
    ResourceNode* node = SelectedNode();
    if (!node)
        return;
    // Only the path can be changed here; titles are changed in place in the tree. Both fields stay
    // disabled until AddResource next opens this dialog for a file.
    ressetup->CheckBox1->setEnabled(false);
    ressetup->Edit1->setEnabled(false);
    ressetup->Edit1->setText(node->text(0));
    ressetup->Edit2->setText(QString::fromStdString(node->rec.resinfo));
    if (runModal(*ressetup) != QDialog::Accepted)
        return;
    // Changes go into a copy, which replaces the node's record after the commit. A failed write
    // leaves the node agreeing with its row.
    diyrec rec = node->rec;
    // UpdateResourceRecord writes title and path together, so the present title has to go along.
    rec.titlename = node->text(0).toStdString();
    rec.resinfo = ressetup->Edit2->text().toStdString();
    const WriteStatus status = UpdateResourceRecord(*db, rec);
    if (status == WriteStatus::Committed)
        node->rec = rec;
    else if (status == WriteStatus::Gone)
        ReloadAfterGone();
}

void Tuserdiy::TreeView1Edited(ResourceNode* node, const QString& text)
{
    diyrec rec = node->rec;
    rec.titlename = text.toStdString();
    // A title that fails the check ends here, before the database or the node is touched.
    if (!ValueCheck().Chars("资源标题", rec.titlename, kTitleChars).SayIfBad())
        return;
    const WriteStatus status = UpdateResourceRecord(*db, rec);
    if (status == WriteStatus::Committed) {
        node->rec = rec;
        // This raises itemChanged, which lets the tree fit its column to the new title.
        node->setText(0, text);
    } else if (status == WriteStatus::Gone) {
        ReloadAfterGone();
    }
}

void Tuserdiy::TreeView1Change(QTreeWidgetItem* node)
{
    if (loading_ || !node)
        return;
    UpdateDiyActions(!IsPackageNode(node));
}

// Does nothing for a package, for no selection, or while `navigate` is not set.
void Tuserdiy::OpenSelected()
{
    ResourceNode* node = SelectedNode();
    if (node && !IsPackageNode(node) && navigate)
        navigate(node->rec.resinfo);
}

void Tuserdiy::TreeView1Click() { OpenSelected(); }

void Tuserdiy::TreeView1KeyUp(int key)
{
    // These keys can move the current item, so the file arrived at is shown. Other keys, such as
    // those typed while looking for a title, open nothing.
    if (key == Qt::Key_Left || key == Qt::Key_Up || key == Qt::Key_Right || key == Qt::Key_Down)
        OpenSelected();
}

void Tuserdiy::RememberSearchText()
{
    const QString text = ComboBox1->currentText();
    // Case counts, so "Abc" and "abc" become two entries. A text found again keeps its place, and
    // a new one goes to the top.
    int at = ComboBox1->findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (at < 0) {
        ComboBox1->insertItem(0, text);
        at = 0;
    }
    ComboBox1->setCurrentIndex(at);
}

int Tuserdiy::SearchResources(const std::string& text, bool titleOnly, bool exact)
{
    // List and records are emptied together; a search that fails then leaves no row without its
    // record.
    MyListBox1->clear();
    hits_.clear();
    // The dialog of the last search is kept until now; deleting a null pointer does nothing.
    delete progress;
    progress = nullptr;
    const SearchProgress report = [this](int done, int total) {
        if (total <= kProgressFiles)
            return true;
        if (!progress) {
            // Modal: nothing else can start while the files are read.
            progress = new QProgressDialog("正在查找资源文件……", "取消", 0, total, this);
            progress->setWindowTitle(kProductTitle);
            progress->setWindowModality(Qt::WindowModal);
            // Without this the dialog would wait some seconds before it appears.
            progress->setMinimumDuration(0);
        }
        // For a modal dialog setValue also handles pending events, so a click on cancel is noticed
        // by the next line.
        progress->setValue(done);
        return !progress->wasCanceled();
    };
    // If the search throws, the assignment does not take place: `hits_` stays empty and the count
    // is 0. A cancelled search shows what it had found.
    CatchDbError([&] { hits_ = reference::SearchResources(*db, text, titleOnly, exact, report); }, "resdiy");
    for (const diyrec& hit : hits_)
        MyListBox1->addItem(QString::fromStdString(hit.titlename));
    return MyListBox1->count();
}

void Tuserdiy::Button1Click()
{
    // Done first; the text that is then current in the box is the one searched for.
    RememberSearchText();
    SearchResources(ComboBox1->currentText().toStdString(), CheckBox1->isChecked(), CheckBox2->isChecked());
}

void Tuserdiy::MyListBox1Click(int row)
{
    // The bounds are tested because `row` comes from the list while the path comes from `hits_`.
    if (row < 0 || row >= static_cast<int>(hits_.size()) || !navigate)
        return;
    navigate(hits_[static_cast<size_t>(row)].resinfo);
}

} // namespace tesmora::reference
