#pragma once

// Views as the menus open them, and typing into their boxes with real keys.

#include "FrameKx2Base.h"
#include "Kx2FunctionRegistry.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QTest>

#include <memory>

namespace kx2test {

// A clone of the prototype registered under the frame name, sized, shown and active.
template <class Frame>
std::unique_ptr<Frame> openRegistered(const char* frameName, int width, int height) {
    TKx2FunctionBase* function =
        TKx2FunctionRegistry::GetInstance().GetFunctionByFrameName(QString::fromLatin1(frameName));
    TFrameKx2Base* prototype = function ? function->GetFunctionFrame() : nullptr;
    EXPECT_NE(prototype, nullptr) << frameName;
    auto* frame = prototype ? dynamic_cast<Frame*>(prototype->Clone()) : nullptr;
    EXPECT_NE(frame, nullptr) << frameName;
    EXPECT_NE(static_cast<TFrameKx2Base*>(frame), prototype) << frameName;
    if (frame) {
        frame->resize(width, height);
        frame->show();
        QApplication::setActiveWindow(frame);
    }
    return std::unique_ptr<Frame>(frame);
}

// Replaces a line edit's text (or adds to another box's) by key clicks, as a user types.
inline void typeKeys(QWidget* edit, const QString& text) {
    if (auto* line = qobject_cast<QLineEdit*>(edit))
        line->clear();
    edit->setFocus();
    QTest::keyClicks(edit, text);
}

}  // namespace kx2test
