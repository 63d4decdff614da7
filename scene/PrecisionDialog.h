// The precision dialog ("精度设置") and the precision command, shared by the
// two model programs. The user chooses between speed and quality: the
// precision (slices and stacks of every sphere and stick, 10 to 40). After
// the dialog closes, whichever button closed it, the scene is rebuilt with
// the reduced precision (used by large library structures) set to the
// precision − 5.
#pragma once

#include "scene/DisplaySettings.h"

#include <QDialog>

#include <functional>

class QAbstractButton;
class QScrollBar;

namespace tesmora {

inline constexpr int kPrecisionMinimum = 10;
inline constexpr int kPrecisionMaximum = 40;

// The bar position the dialog opens with: the precision truncated, within the
// bar's range.
int PrecisionBarPosition(float precision);

// The precision command: shows the dialog, then rebuilds the scene; the
// reduced precision is set between the clearing and the building steps, so
// `rebuild` receives that change to run there.
void RunPrecisionCommand(DisplaySettings& settings, const std::function<void()>& showDialog,
                         const std::function<void(const std::function<void()>& changeModel)>& rebuild);

class TForm9 : public QDialog {
    Q_OBJECT
public:
    // `settings` is the main window's display settings; it must outlive this.
    explicit TForm9(DisplaySettings& settings, QWidget* parent = nullptr);

    QScrollBar* scrollBar() const { return bar_; }
    QAbstractButton* okButton() const { return ok_; }
    QAbstractButton* cancelButton() const { return cancel_; }

protected:
    void showEvent(QShowEvent* e) override;

private:
    DisplaySettings& settings_;
    QScrollBar* bar_ = nullptr;
    QAbstractButton* ok_ = nullptr;
    QAbstractButton* cancel_ = nullptr;
};

} // namespace tesmora
