/*
 * Builds the settings form of a curve object and draws its preview. Mouse drags, typed scales and
 * chosen colours go straight to the controller fg_, which is given BitmapCurvePicture to paint on
 * Image1's bitmap; each painting ends in a callback that updates the canvas. The combo boxes and
 * the check box have no handlers, so their state reaches the controller when BitBtn1 is clicked.
 * FormShow carries values the other way and runs once, on the first show.
 */
#include "lab/script/Fungraph.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

#include "lab/draw/BenchCanvas.h"

namespace tesmora::lab {

namespace {

// The scale labels' font: Arial, bold, 12 pixels.
LabFont curve_font(TColor color)
{
    LabFont f;
    f.charset = 0;
    f.color = color;
    f.height = -12;
    f.size = 9;
    f.style = kFontBold;
    f.name = "Arial";
    return f;
}

void line(Canvas& c, const FunGraphLine& l)
{
    c.move_to(l.a.x, l.a.y);
    c.line_to(l.b.x, l.b.y);
}

} // namespace

// Repaints the whole plot, so segments drawn earlier are gone afterwards. The order matters: grid
// over background, axes over grid and labels last, so that no layer is hidden by one meant to lie
// below it.
void BitmapCurvePicture::paint_frame(const FunGraphFrame& f)
{
    Canvas& c = bmp_.canvas();
    // The brush is set in full because the label step below leaves its style at Clear, and the
    // next frame's background needs a solid one.
    c.brush = {f.back_color, BrushStyle::Solid};
    c.fill_rect({0, 0, bmp_.width(), bmp_.height()});
    c.pen = {f.grid_color, 1, PenStyle::Solid};
    for (const FunGraphLine& l : f.grid)
        line(c, l);
    c.pen = {f.axis_color, 1, PenStyle::Solid};
    for (const FunGraphLine& l : f.axes)
        line(c, l);
    c.set_font(curve_font(f.axis_color));
    c.brush.style = BrushStyle::Clear;
    for (const FunGraphLabel& l : f.labels)
        c.text_out(l.at.x, l.at.y, l.text);
    c.end();
    if (changed)
        changed();
}

// Adds one line on top of what the bitmap already holds, without clearing, so a curve builds up
// segment by segment until the next paint_frame.
void BitmapCurvePicture::draw_segment(const FunGraphSegment& s)
{
    Canvas& c = bmp_.canvas();
    c.pen = {s.color, s.pen_width, PenStyle::Solid};
    line(c, s.line);
    if (changed)
        changed();
}

// Members are initialised in declaration order and the chain depends on it: Image1 must exist
// before preview_picture_ takes its picture, and that before fg_ gets its address.
TF_fun_graph::TF_fun_graph(Experiment& exp, int slot, QWidget* owner, Choosers choosers)
    : QDialog(owner),
      Image1(new BenchCanvas(this)),
      preview_picture_(Image1->picture()),
      fg_(exp, slot, &preview_picture_),
      choosers_(std::move(choosers))
{
    setObjectName("F_fun_graph");
    setWindowTitle("函数对象设置");
    setModal(true);

    Image1->setObjectName("Image1");
    Image1->set_bench_size(kFunGraphSize, kFunGraphSize);
    Image1->setCursor(Qt::PointingHandCursor);
    preview_picture_.changed = [this] { Image1->update(); };
    Image1->OnMouseDown = [this](const MouseArgs& m) { fg_.Image1MouseDown(m.x, m.y); };
    Image1->OnMouseMove = [this](const MouseArgs& m) { fg_.Image1MouseMove(m.x, m.y); };
    Image1->OnMouseUp = [this](const MouseArgs&) { fg_.Image1MouseUp(); };

    Edit3 = new QLineEdit(this);
    Edit3->setObjectName("Edit3");
    Edit4 = new QLineEdit(this);
    Edit4->setObjectName("Edit4");
    // textEdited fires for the user's typing and not for setText, so filling the fields in
    // FormShow does not come back to the controller as an edit.
    connect(Edit3, &QLineEdit::textEdited, this, [this](const QString& t) { fg_.Edit3Change(t.toStdString()); });
    connect(Edit4, &QLineEdit::textEdited, this, [this](const QString& t) { fg_.Edit4Change(t.toStdString()); });

    static const char* const kShapeNames[] = {"Shape1", "Shape2", "Shape3", "Shape4", "Shape5", "Shape6", "Shape7"};
    for (size_t i = 0; i < Shape.size(); ++i)
        Shape[i] = new Swatch(this, kShapeNames[i]);
    static const char* const kListNames[] = {"ComboBox1", "ComboBox2", "ComboBox3", "ComboBox4", "ComboBox5",
                                             "ComboBox6", "ComboBox7", "ComboBox8", "ComboBox9", "ComboBox10"};
    for (size_t i = 0; i < ComboBox.size(); ++i) {
        ComboBox[i] = new QComboBox(this);
        ComboBox[i]->setObjectName(kListNames[i]);
        ComboBox[i]->setMinimumContentsLength(8);
    }
    for (int s = 0; s < kFunGraphSeries; ++s)
        Shape[static_cast<size_t>(s)]->OnMouseDown = [this, s] { series_swatch(s); };
    // An empty optional leaves both the swatch and the controller unchanged. Indices count from 0
    // and the handlers' names from 1, so Shape[5] goes with Shape6MouseDown.
    Shape[5]->OnMouseDown = [this] {
        if (const std::optional<TColor> c = choosers_.color(this, Shape[5]->color())) {
            Shape[5]->set_color(*c);
            fg_.Shape6MouseDown(*c);
        }
    };
    Shape[6]->OnMouseDown = [this] {
        if (const std::optional<TColor> c = choosers_.color(this, Shape[6]->color())) {
            Shape[6]->set_color(*c);
            fg_.Shape7MouseDown(*c);
        }
    };
    CheckBox1 = new QCheckBox("坐标底色透明：", this);
    CheckBox1->setObjectName("CheckBox1");
    CheckBox1->setLayoutDirection(Qt::RightToLeft);
    BitBtn1 = make_button(this, "BitBtn1", "确定");
    BitBtn2 = make_button(this, "BitBtn2", "取消");
    connect(BitBtn1, &QPushButton::clicked, this, [this] { BitBtn1Click(); });
    connect(BitBtn2, &QPushButton::clicked, this, [this] { reject(); });

    auto* scales = new QGridLayout;
    scales->addWidget(new QLabel("横坐标比例：", this), 0, 0);
    scales->addWidget(Edit3, 0, 1);
    scales->addWidget(new QLabel("值/格", this), 0, 2);
    scales->addWidget(new QLabel("纵坐标比例：", this), 1, 0);
    scales->addWidget(Edit4, 1, 1);
    scales->addWidget(new QLabel("值/格", this), 1, 2);

    auto* series = new QGridLayout;
    series->addWidget(new QLabel("关联变量：", this), 0, 0, 1, 6);
    for (int s = 0; s < kFunGraphSeries; ++s) {
        const int row = s + 1;
        series->addWidget(new QLabel(QString("曲线%1：").arg(s + 1), this), row, 0);
        series->addWidget(Shape[static_cast<size_t>(s)], row, 1);
        series->addWidget(new QLabel("X:", this), row, 2);
        // Series s has box 2*s for x and 2*s+1 for y: the third curve, s = 2, takes indices 4 and
        // 5, which are ComboBox5 and ComboBox6. FormShow and BitBtn1Click rely on the same
        // pairing.
        series->addWidget(ComboBox[static_cast<size_t>(2 * s)], row, 3);
        series->addWidget(new QLabel("Y:", this), row, 4);
        series->addWidget(ComboBox[static_cast<size_t>(2 * s + 1)], row, 5);
    }

    auto* colours = new QHBoxLayout;
    colours->addWidget(new QLabel("坐标底色：", this));
    colours->addWidget(Shape[5]);
    colours->addSpacing(12);
    colours->addWidget(new QLabel("坐标轴颜色：", this));
    colours->addWidget(Shape[6]);
    colours->addSpacing(12);
    colours->addWidget(CheckBox1);
    colours->addStretch();

    auto* right = new QVBoxLayout;
    right->addLayout(scales);
    right->addLayout(series);
    right->addLayout(colours);
    right->addStretch();
    auto* top = new QHBoxLayout;
    top->addWidget(Image1, 0, Qt::AlignTop);
    top->addLayout(right, 1);
    auto* bottom = new QHBoxLayout;
    bottom->addStretch();
    bottom->addWidget(BitBtn1);
    bottom->addWidget(BitBtn2);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(bottom);
}

void TF_fun_graph::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    // Spontaneous show events come from the window system, for example when a minimised window is
    // restored, and must not refill the controls. filled_ is set before FormShow, so a nested show
    // event cannot start it again.
    if (e->spontaneous() || filled_)
        return;
    filled_ = true;
    FormShow();
}

void TF_fun_graph::FormShow()
{
    fg_.FormShow();
    Edit3->setText(qs(fg_.Edit3));
    Edit4->setText(qs(fg_.Edit4));
    for (int s = 0; s < kFunGraphSeries; ++s)
        Shape[static_cast<size_t>(s)]->set_color(fg_.series_color[static_cast<size_t>(s)]);
    Shape[5]->set_color(fg_.back_color);
    Shape[6]->set_color(fg_.axis_color);
    CheckBox1->setChecked(fg_.CheckBox1);
    QStringList items;
    for (const std::string& i : fg_.items)
        items << qs(i);
    for (int s = 0; s < kFunGraphSeries; ++s) {
        for (int axis = 0; axis < 2; ++axis) {
            QComboBox* c = ComboBox[static_cast<size_t>(2 * s + axis)];
            c->clear();
            c->addItems(items);
            // Set after addItems, because filling an empty box selects its first entry by itself;
            // an index of -1 leaves nothing selected.
            c->setCurrentIndex(axis == 0 ? fg_.x_item[static_cast<size_t>(s)] : fg_.y_item[static_cast<size_t>(s)]);
        }
    }
}

void TF_fun_graph::series_swatch(int s)
{
    Swatch* w = Shape[static_cast<size_t>(s)];
    if (const std::optional<TColor> c = choosers_.color(this, w->color())) {
        w->set_color(*c);
        fg_.set_series_color(s, *c);
    }
}

// Copies texts, selections and the check mark into the controller before asking for its verdict. A
// result other than None names the scale field that gets the focus, and the form stays open with
// what was entered.
void TF_fun_graph::BitBtn1Click()
{
    fg_.Edit3 = Edit3->text().toStdString();
    fg_.Edit4 = Edit4->text().toStdString();
    for (int s = 0; s < kFunGraphSeries; ++s) {
        fg_.x_item[static_cast<size_t>(s)] = ComboBox[static_cast<size_t>(2 * s)]->currentIndex();
        fg_.y_item[static_cast<size_t>(s)] = ComboBox[static_cast<size_t>(2 * s + 1)]->currentIndex();
    }
    fg_.CheckBox1 = CheckBox1->isChecked();
    switch (fg_.BitBtn1Click()) {
    case FunGraphController::Field::XScale: Edit3->setFocus(); return;
    case FunGraphController::Field::YScale: Edit4->setFocus(); return;
    case FunGraphController::Field::None: break;
    }
    accept();
}

// The controller is told first, then the base class closes the form; without the base call it
// would stay open. accept does not come through here.
void TF_fun_graph::reject()
{
    fg_.BitBtn2Click();
    QDialog::reject();
}

} // namespace tesmora::lab
