/*
 * Runs Qt's modal file, font and colour dialogs and translates between their types and the
 * program's own strings, SceneFont and packed label colour. An empty path or a false ok flag
 * becomes nullopt, so a caller has one test for a cancel.
 */
#include "builder/ShellDialogs.h"

#include <QColorDialog>
#include <QFileDialog>
#include <QFontDialog>

namespace tesmora::builder {

std::optional<std::string> ChooseModelFile(QWidget* parent, const FileDialogRequest& request)
{
    const QString folder = QString::fromStdString(request.folder);
    // Both %1 take the same text: *.mq3 becomes "*.mq3 (*.mq3)", and Qt reads the pattern from the
    // parentheses.
    const QString filter = QString("%1 (%1)").arg(QString::fromStdString(request.filter));
    const QString path = request.kind == FileDialogKind::Open
                             ? QFileDialog::getOpenFileName(parent, "打开", folder, filter)
                             : QFileDialog::getSaveFileName(parent, "保存", folder, filter);
    if (path.isEmpty())
        return std::nullopt;
    return path.toStdString();
}

QFont ToQFont(const SceneFont& font)
{
    QFont f(QString::fromStdString(font.Name));
    // QFont only accepts point sizes above 0.
    f.setPointSize(font.Size > 0 ? font.Size : 8);
    f.setBold(font.Bold);
    f.setItalic(font.Italic);
    return f;
}

SceneFont FromQFont(const QFont& font)
{
    SceneFont f;
    f.Name = font.family().toStdString();
    // pointSize() is -1 for a font sized in pixels; 8 is stored then, the same fallback as in
    // ToQFont.
    f.Size = font.pointSize() > 0 ? font.pointSize() : 8;
    f.Bold = font.bold();
    f.Italic = font.italic();
    return f;
}

std::optional<LabelFont> ChooseLabelFont(QWidget* parent, const LabelFont& current)
{
    bool ok = false;
    const QFont chosen = QFontDialog::getFont(&ok, ToQFont(current.font), parent, "字体",
                                              QFontDialog::ScalableFonts);
    if (!ok)
        return std::nullopt;
    LabelFont result = current;
    result.font = FromQFont(chosen);
    const uint32_t c = current.colour;
    // Red sits in the low byte: 0x0000FF opens the dialog on pure red.
    const QColor colour = QColorDialog::getColor(QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF), parent,
                                                 "字体颜色");
    if (colour.isValid())
        result.colour = ColorRef(uint8_t(colour.red()), uint8_t(colour.green()), uint8_t(colour.blue()));
    return result;
}

} // namespace tesmora::builder
