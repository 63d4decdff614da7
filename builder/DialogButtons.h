// The "确定" and "取消" buttons of molforge's dialogs: named SpeedButton1 and
// SpeedButton2, neither taking Enter as a default button.
#pragma once

#include <QPushButton>
#include <QWidget>

namespace tesmora::builder {

struct OkCancelButtons {
    QPushButton* ok = nullptr;
    QPushButton* cancel = nullptr;
};

inline OkCancelButtons MakeOkCancelButtons(QWidget* parent)
{
    OkCancelButtons b;
    b.ok = new QPushButton("确定", parent);
    b.ok->setObjectName("SpeedButton1");
    b.cancel = new QPushButton("取消", parent);
    b.cancel->setObjectName("SpeedButton2");
    b.ok->setAutoDefault(false);
    b.cancel->setAutoDefault(false);
    return b;
}

} // namespace tesmora::builder
