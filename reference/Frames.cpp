/*
 * Builds the widgets of the main window's frames and carries data between them and their models.
 * The table image paints a picture and reports presses in its coordinates, with the legend laid
 * over it as child labels. The search frame copies its inputs into the model, runs the search and
 * shows the hits and status it leaves behind; the name list frame is refreshed from its model by
 * Sync. Positions inside the legend and the search panel are fixed pixels, so fonts are sized in
 * pixels too.
 */
#include "reference/Frames.h"

#include "reference/CategorySearch.h"

#include <QComboBox>
#include <QEvent>
#include <QHelpEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QStatusBar>
#include <QTextDocument>
#include <QToolTip>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace tesmora::reference {

QString PlainToolTip(const QString& text)
{
    // Qt guesses whether a tool tip is rich text, so the text is escaped to show characters such
    // as "<" literally, and kept on one line. Empty text is passed through because the conversion
    // would wrap it in a paragraph, and only an empty string means no tool tip.
    return text.isEmpty() ? text : Qt::convertFromPlainText(text, Qt::WhiteSpaceNoWrap);
}

QFont SongFont(int pixelSize)
{
    QFont f(SongTypeface());
    f.setPixelSize(pixelSize);
    return f;
}

TableImage::TableImage(QWidget* parent) : QWidget(parent)
{
    setObjectName("Image1");
    setCursor(Qt::PointingHandCursor);
}

void TableImage::SetPicture(const QImage& picture)
{
    picture_ = picture;
    // Only schedules a repaint; several pictures set in a row may be painted once.
    update();
}

void TableImage::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), palette().window());
    // Drawn at the origin and not stretched, so a mouse position in the widget is also a position
    // in the picture. Scaling or centring it would break that match.
    p.drawImage(0, 0, picture_);
}

void TableImage::mousePressEvent(QMouseEvent* e)
{
    // The handler is optional, and any mouse button triggers it. Fractional positions are cut to
    // whole pixels.
    if (mouseDown)
        mouseDown(static_cast<int>(e->position().x()), static_cast<int>(e->position().y()));
}

TFrame3::TFrame3(QWidget* parent) : QFrame(parent)
{
    setObjectName("Frame31");
    setFrameStyle(QFrame::Panel | QFrame::Sunken);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(1, 1, 1, 1);
    Image1 = new TableImage(this);
    layout->addWidget(Image1);
    // The legend stands in the empty area above the transition metals.
    const int swatchNames[9] = {1, 2, 5, 7, 10, 11, 13, 16, 17};
    const int captionNames[9] = {3, 4, 6, 8, 9, 12, 14, 15, 18};
    for (int i = 0; i < 9; ++i) {
        const LegendEntry& e = kLegend[i];
        auto* swatch = new QLabel("  ", Image1);
        swatch->setObjectName(QString("Label%1").arg(swatchNames[i]));
        swatch->setGeometry(e.swatchLeft, e.swatchTop, 14, 13);
        swatch->setAutoFillBackground(true);
        swatch->setStyleSheet(QString("background-color: rgb(%1,%2,%3); border: 1px solid #707070;")
                                  .arg(e.r).arg(e.g).arg(e.b));
        auto* caption = new QLabel(QString::fromUtf8(e.caption), Image1);
        caption->setObjectName(QString("Label%1").arg(captionNames[i]));
        caption->setFont(SongFont(13));
        // The swatch is 14 pixels wide, so an offset of 20 leaves a gap of 6 before the caption.
        caption->setGeometry(e.swatchLeft + 20, e.swatchTop - 1, 70, 15);
        // Caption and swatch let the mouse through, so a press on the legend still reaches the
        // image below.
        caption->setAttribute(Qt::WA_TransparentForMouseEvents);
        swatch->setAttribute(Qt::WA_TransparentForMouseEvents);
        legendLabels.push_back(swatch);
        legendLabels.push_back(caption);
    }
}

void TFrame3::SetLegendVisible(bool visible)
{
    for (QLabel* l : legendLabels)
        l->setVisible(visible);
}

SearchFrame::SearchFrame(int category, QWidget* parent) : QWidget(parent), model(category)
{
    const QFont font = SongFont(12);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* top = new QWidget(this);
    top->setObjectName("Panel1");
    top->setFixedHeight(113);
    const auto label = [&](const char* text, int x, int y) {
        auto* l = new QLabel(QString::fromUtf8(text), top);
        l->setFont(font);
        l->move(x, y + 2);
        return l;
    };
    label("检索范围：", 8, 6)->setObjectName("Label1");
    label("检索条件：", 8, 32)->setObjectName("Label3");
    label("检索内容：", 8, 59)->setObjectName("Label2");
    ComboBox1 = new QComboBox(top);
    ComboBox1->setObjectName("ComboBox1");
    ComboBox1->setFont(font);
    ComboBox1->setGeometry(66, 2, 127, 22);
    for (const std::string& item : RangeItems(category))
        ComboBox1->addItem(QString::fromStdString(item));
    // "所有范围": a search finds something before a range is chosen.
    ComboBox1->setCurrentIndex(ComboBox1->findText(kAllRanges));
    ComboBox2 = new QComboBox(top);
    ComboBox2->setObjectName("ComboBox2");
    ComboBox2->setFont(font);
    ComboBox2->setGeometry(66, 28, 103, 22);
    ComboBox2->addItems({kExactMatch, kFuzzyMatch});
    // No match kind is chosen at first; currentText is then empty, and Button1Click hands an empty
    // matchKind to the model.
    ComboBox2->setCurrentIndex(-1);
    Edit1 = new QLineEdit(top);
    Edit1->setObjectName("Edit1");
    Edit1->setFont(font);
    Edit1->setGeometry(66, 54, 127, 22);
    Button1 = new QPushButton("检索", top);
    Button1->setObjectName("Button1");
    Button1->setFont(font);
    Button1->setGeometry(7, 81, 60, 23);
    layout->addWidget(top);
    ListBox1 = new QListWidget(this);
    ListBox1->setObjectName("ListBox1");
    ListBox1->setFont(SongFont(13));
    // Without tracking, move events arrive only while a button is held and no hover hint would
    // appear. The filter goes on the viewport because that is the widget which receives the list's
    // mouse events.
    ListBox1->setMouseTracking(true);
    ListBox1->viewport()->installEventFilter(this);
    layout->addWidget(ListBox1, 1);
    StatusBar1 = new QStatusBar(this);
    StatusBar1->setObjectName("StatusBar1");
    StatusBar1->setFont(font);
    StatusBar1->setSizeGripEnabled(false);
    layout->addWidget(StatusBar1);
    // Enter in the text box goes through the button, so both ways of starting a search share one
    // handler.
    connect(Edit1, &QLineEdit::returnPressed, Button1, &QPushButton::click);
}

void SearchFrame::ShowHits(const std::vector<std::string>& lines)
{
    ListBox1->clear();
    for (const std::string& line : lines)
        ListBox1->addItem(QString::fromStdString(line));
}

void SearchFrame::Button1Click(db::Connection& db)
{
    // The model sees only these copies, so they must be taken before the search starts.
    model.range = ComboBox1->currentText().toStdString();
    model.matchKind = ComboBox2->currentText().toStdString();
    model.text = Edit1->text().toStdString();
    const bool searched = CatchDbError(
        [&] {
            // The callback shows the waiting text and empties the old hits. The search blocks the
            // event loop, so the status bar is repainted at once instead of waiting for a
            // scheduled update.
            model.Button1Click(db, [this] {
                StatusBar1->showMessage(QString::fromUtf8(kSearchingText));
                ShowHits({});
                StatusBar1->repaint();
            });
        },
        CategoryTables(model.category()));
    if (!searched) {
        // A failed search may leave earlier or partial hits in the model; they are dropped so that
        // the list agrees with the failure text.
        model.hitlist.clear();
        model.status = kSearchFailedText;
    }
    ShowHits(model.hitlist);
    StatusBar1->showMessage(QString::fromStdString(model.status));
}

std::string SearchFrame::CurrentLine() const
{
    const QListWidgetItem* item = ListBox1->currentItem();
    return item ? item->text().toStdString() : std::string();
}

bool SearchFrame::eventFilter(QObject* watched, QEvent* event)
{
    // Only the element hits get hover hints: a long line is shown whole.
    if (watched == ListBox1->viewport() && model.category() == kElements && event->type() == QEvent::MouseMove) {
        const auto* me = static_cast<QMouseEvent*>(event);
        // The event comes from the viewport, so its position is already in the coordinates itemAt
        // expects.
        if (const QListWidgetItem* item = ListBox1->itemAt(me->position().toPoint())) {
            const QString hint = PlainToolTip(QString::fromStdString(HitHint(item->text().toStdString())));
            // Mouse moves come in quick succession; the tool tip is set only when the hint
            // differs.
            if (hint != ListBox1->toolTip())
                ListBox1->setToolTip(hint);
        }
    }
    // The event is only observed: the base filter returns false, so the list still handles it.
    return QWidget::eventFilter(watched, event);
}

NameListFrame::NameListFrame(NameListKind kind, QWidget* parent) : QWidget(parent), model(kind)
{
    const QFont font = SongFont(12);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(15, 12, 15, 8);
    layout->setSpacing(4);
    auto* row = new QHBoxLayout;
    Label1 = new QLabel(QString::fromStdString(model.Label1Caption()), this);
    Label1->setObjectName("Label1");
    Label1->setFont(font);
    Edit1 = new QLineEdit(this);
    Edit1->setObjectName("Edit1");
    Edit1->setFont(font);
    // Counts characters, not bytes, so a Chinese name of this length takes more than 80 bytes.
    Edit1->setMaxLength(80);
    row->addWidget(Label1);
    row->addWidget(Edit1, 1);
    layout->addLayout(row);
    Label2 = new QLabel(QString::fromStdString(model.Label2Caption()), this);
    Label2->setObjectName("Label2");
    Label2->setFont(font);
    layout->addWidget(Label2);
    ListBox1 = new QListWidget(this);
    ListBox1->setObjectName("ListBox1");
    ListBox1->setFont(SongFont(13));
    layout->addWidget(ListBox1, 1);
}

void NameListFrame::Sync()
{
    // Text set from the model must not come back as if the user had typed it. The blockers lift
    // themselves on every return.
    const QSignalBlocker block(Edit1);
    // setText moves the cursor to the end, so equal text is left alone to avoid disturbing someone
    // typing in the middle.
    if (Edit1->text().toStdString() != model.edit1)
        Edit1->setText(QString::fromStdString(model.edit1));
    const QSignalBlocker blockList(ListBox1);
    const int row = ListBox1->currentRow();
    // Equal counts keep the index into items in range, and the loop stops at the first difference.
    bool same = ListBox1->count() == static_cast<int>(model.items.size());
    for (int i = 0; same && i < ListBox1->count(); ++i)
        same = ListBox1->item(i)->text().toStdString() == model.items[static_cast<size_t>(i)];
    // An unchanged list is not rebuilt, which keeps its selection and scroll position; clearing it
    // would lose both.
    if (same)
        return;
    ListBox1->clear();
    for (const std::string& name : model.items)
        ListBox1->addItem(QString::fromStdString(name));
    (void)row;
}

TFrame1::TFrame1(QWidget* parent) : QFrame(parent)
{
    setObjectName("Frame11");
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    CppWebBrowser1 = new HtmlPane(this);
    CppWebBrowser1->setObjectName("CppWebBrowser1");
    layout->addWidget(CppWebBrowser1);
}

} // namespace tesmora::reference
