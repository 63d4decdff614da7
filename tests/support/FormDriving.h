// Working a form's controls by name, as a teacher would with mouse and
// keyboard: shared by the dialog tests and the window tests.
#pragma once

#include <algorithm>

#include <QAbstractButton>
#include <QLineEdit>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

namespace tesmora::test {

template <class W = QWidget>
W* Child(QWidget& root, const char* name)
{
    W* w = root.findChild<W*>(name);
    EXPECT_NE(w, nullptr) << name;
    return w;
}

inline void Click(QWidget& root, const char* name)
{
    if (auto* b = Child<QAbstractButton>(root, name))
        QTest::mouseClick(b, Qt::LeftButton);
}

// Key clicks for ASCII; other characters arrive as an input method's text.
inline void TypeInto(QLineEdit* e, const char* text)
{
    e->selectAll();
    const QString t = QString::fromUtf8(text);
    if (t.isEmpty())
        QTest::keyClick(e, Qt::Key_Delete);
    else if (std::all_of(t.begin(), t.end(), [](QChar c) { return c.unicode() < 0x80; }))
        QTest::keyClicks(e, t);
    else
        e->insert(t);
}

inline void Type(QWidget& root, const char* name, const char* text)
{
    if (auto* e = Child<QLineEdit>(root, name))
        TypeInto(e, text);
}

} // namespace tesmora::test
