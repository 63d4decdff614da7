#include "builder/LibraryDialog.h"

#include "builder/DialogButtons.h"
#include "builder/DialogPictures.h"
#include "modelfile/LibraryFiles.h"
#include "platform/Messages.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QShowEvent>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <filesystem>

namespace tesmora::builder {

// ---- The chooser -------------------------------------------------------------------

LibraryChooser::LibraryChooser(std::string programDir)
    : base_(std::move(programDir)), folder_(base_ + kLibraryFolderName)
{
    paths_.fill(folder_ + "/");
}

std::vector<std::string> LibraryChooser::ListFiles() const
{
    std::vector<std::string> names;
    std::error_code ec;
    std::filesystem::directory_iterator it(std::filesystem::path(folder_), ec);
    for (; !ec && it != std::filesystem::directory_iterator(); it.increment(ec)) {
        // Hidden files are no structures: the lock file and temporaries of
        // saves into the folder, and what other programs keep there.
        const std::string name = it->path().filename().string();
        std::error_code typeError;
        if (!name.starts_with('.') && it->is_regular_file(typeError))
            names.push_back(name);
    }
    std::sort(names.begin(), names.end());
    return names;
}

void LibraryChooser::Show()
{
    accepted_ = false;
    for (int i = 0; i < count_; ++i)
        paths_[i] = folder_ + "/";
}

bool LibraryChooser::Confirm(const std::vector<std::string>& selectedNames)
{
    count_ = 0;
    for (const std::string& name : selectedNames) {
        if (count_ == kLibraryChoiceMax)
            break;
        paths_[count_++] = folder_ + "/" + name;
    }
    for (int i = count_; i < kLibraryChoiceMax; ++i)
        paths_[i] = folder_ + "/";
    // Every chosen file is checked before anything changes.
    for (int i = 0; i < count_; ++i)
        if (!LibraryStructureFileHasMagic(paths_[i])) {
            platform::CurrentMessageSink().Info(kMsgBadStructureFile, "");
            accepted_ = false;
            return false;
        }
    accepted_ = true;
    return true;
}

std::vector<std::string> LibraryChooser::ChosenPaths() const
{
    return std::vector<std::string>(paths_.begin(), paths_.begin() + count_);
}

std::string LibraryChooser::Caption() const
{
    std::string caption = "Tesmora--Quintar-[";
    for (int i = 0; i < count_; ++i)
        caption += "-" + paths_[i];
    return caption + "-]";
}

// ---- The command --------------------------------------------------------------------

bool RunLibraryCommand(MainWindowModel& model, const std::function<const LibraryChooser*()>& choose,
                       const std::function<void(const std::string& text)>& showProgress)
{
    if (!model.ConfirmDiscard())
        return false;
    MolforgeState& st = model.state();
    if (st.mode == MouseMode::PlaceMethane || st.mode == MouseMode::PlaceBenzene)
        st.mode = MouseMode::None;
    st.pendingGroup = kGroupNone;
    const LibraryChooser* chooser = choose ? choose() : nullptr;
    if (!chooser || !chooser->Accepted())
        return false;
    // The choice passed its checks: the document becomes untitled and the
    // caption names the structures.
    model.setCaption(chooser->Caption());
    st.currentFileName.clear();

    ControlStates& c = st.controls;
    c.buildToolsEnabled = false;
    c.toolDown = TemplateTool::None;
    c.templateShown = false;
    model.ResetModel();
    int32_t itemCount = st.libraryItemCount;
    const LibraryLoadResult r = LoadLibraryStructures(chooser->ChosenPaths(), model.library(), itemCount);
    st.libraryItemCount = itemCount;
    if (!r.ok() && !r.message.empty())
        platform::CurrentMessageSink().Error(r.detail.empty() ? r.message : r.message + "\n" + r.detail, "");
    if (r.showProgress && showProgress)
        showProgress(kMsgLibraryProgress);
    model.RebuildScene();
    return true;
}

// ---- TForm8 ---------------------------------------------------------------------------

TForm8::TForm8(const std::string& programDir, QWidget* parent) : QDialog(parent), chooser_(programDir)
{
    setObjectName("Form8");
    setWindowTitle("模型");
    setModal(true);
    setMinimumSize(357, 186);

    list_ = new QListWidget(this);
    list_->setObjectName("FileListBox1");
    list_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    QPalette pal = list_->palette();
    pal.setColor(QPalette::Base, QColor(255, 255, 225));
    list_->setPalette(pal);
    connect(list_, &QListWidget::itemDoubleClicked, this, [this] { Confirm(); });

    auto* memo = new QPlainTextEdit(this);
    memo->setObjectName("Memo1");
    memo->setReadOnly(true);
    memo->setPlainText("说明：\n  双击要打开的模型\n，或者选中要打开的\n结构，点击“确定”\n即可。");
    memo->setFixedWidth(130);

    const auto [ok, cancel] = MakeOkCancelButtons(this);
    ok_ = ok;
    cancel_ = cancel;
    connect(ok, &QPushButton::clicked, this, [this] { Confirm(); });
    connect(cancel, &QPushButton::clicked, this, [this] {
        chooser_.Cancel();
        reject();
    });

    auto* side = new QVBoxLayout;
    side->addWidget(memo, 1);
    side->addWidget(ok);
    side->addWidget(cancel);
    auto* all = new QHBoxLayout(this);
    all->addWidget(list_, 1);
    all->addLayout(side);
    Refresh();
}

void TForm8::Refresh()
{
    list_->clear();
    for (const std::string& name : chooser_.ListFiles())
        list_->addItem(QString::fromStdString(name));
}

void TForm8::Confirm()
{
    std::vector<std::string> names;
    for (int i = 0; i < list_->count(); ++i)
        if (list_->item(i)->isSelected())
            names.push_back(list_->item(i)->text().toStdString());
    if (chooser_.Confirm(names))
        accept();
}

void TForm8::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    if (e->spontaneous())
        return;
    Refresh();
    chooser_.Show();
}

// ---- TForm7 ---------------------------------------------------------------------------

TForm7::TForm7(QWidget* parent) : QDialog(parent)
{
    setObjectName("Form7");
    setWindowTitle("打开进度");
    setFixedSize(265, 74);
    label_ = new QLabel("正在读取数据，请稍侯...........", this);
    label_->setObjectName("Label1");
    QFont f = label_->font();
    f.setBold(true);
    label_->setFont(f);
    progress_ = new QProgressBar(this);
    progress_->setObjectName("ProgressBar1");
    progress_->setRange(0, 10);
    progress_->setValue(0);
    auto* l = new QVBoxLayout(this);
    l->addWidget(label_);
    l->addWidget(progress_);
}

void TForm7::SetText(const std::string& text) { label_->setText(QString::fromStdString(text)); }

void TForm7::SetPosition(int position)
{
    position = std::clamp(position, 0, 10);
    if (progress_->value() == position)
        return;
    progress_->setValue(position);
    progress_->repaint();
    ++repaints_;
}

LibraryProgress TForm7::Reporter()
{
    return [this](LibraryProgressEvent event, int position) {
        switch (event) {
        case LibraryProgressEvent::Show:
            show();
            raise();
            break;
        case LibraryProgressEvent::Position: SetPosition(position); break;
        case LibraryProgressEvent::Close: close(); break;
        }
    };
}

void TForm7::closeEvent(QCloseEvent* e)
{
    progress_->setValue(0);
    QDialog::closeEvent(e);
}

// ---- TAbout ---------------------------------------------------------------------------

TAbout::TAbout(QWidget* parent) : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint)
{
    setObjectName("About");
    setWindowTitle("关于Tesmora--Quintar");
    setModal(true);
    setFixedSize(454, 342);
    auto* image = new QLabel(this);
    image->setObjectName("Image1");
    image->setPixmap(AboutPicture());
    image->setGeometry(0, 0, 454, 342);
    auto* build = new QLabel("Build042703", this);
    build->setObjectName("Label3");
    build->setStyleSheet("color: yellow; background: black;");
    build->adjustSize();
    build->move(454 - build->width() - 8, 342 - 24 - build->height() - 4);
    auto* button = new QToolButton(this);
    button->setObjectName("SpeedButton1");
    button->setText("确定");
    button->setAutoRaise(true);
    button->setStyleSheet("color: white;");
    button->setGeometry(0, 342 - 24, 454, 24);
    connect(button, &QToolButton::clicked, this, &QDialog::accept);
    button_ = button;
}

void TAbout::keyPressEvent(QKeyEvent* e)
{
    e->accept();
    accept();
}

void TAbout::mousePressEvent(QMouseEvent* e)
{
    QDialog::mousePressEvent(e);
    accept();
}

} // namespace tesmora::builder
