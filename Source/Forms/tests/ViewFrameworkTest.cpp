// The view registry, the base view frame and its host window.
#include "FocusNext.h"
#include "FormChild.h"
#include "FrameKx2Base.h"
#include "Kx2FunctionBase.h"
#include "Kx2FunctionRegistry.h"
#include "ResourceMan.h"
#include "UserConfigMgr.h"

#include "DialogAnswerer.h"
#include "DrawnText.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QTest>
#include <QTimer>

namespace {

// Overrides nothing, so its answers are the base's own. Q_OBJECT classes defined in a .cpp need
// the .moc include at the end of the file.
class TPlainFrame : public TFrameKx2Base {
    Q_OBJECT
public:
    using TFrameKx2Base::TFrameKx2Base;
};

// A dialog view that records the host's calls.
class TDialogFrame : public TFrameKx2Base {
    Q_OBJECT
public:
    // The default size is a null QRect, which the host takes as no wish of the view's and keeps
    // its own template size.
    explicit TDialogFrame(bool single = false, QRect size = {}) : m_single(single), m_size(size) {}
    QString GetFrameName() const override { return "DialogView"; }
    QString GetTitleCaption() const override { return "A Dialog"; }
    bool GetIsDialog() const override { return true; }
    bool GetIsSingleInstance() const override { return m_single; }
    QRect GetDefaultSize() const override { return m_size; }
    // The three counters below let a test check which calls the host made during a window's life,
    // and how often.
    void UnloadFrame() override { ++unloads; }
    void ProcessCloseEvent(QObject*) override { ++closes; }
    void ReloadUrl() override { ++reloads; }
    int unloads = 0, closes = 0, reloads = 0;

private:
    bool m_single;
    QRect m_size;
};

class TNamedFunction : public TKx2FunctionBase {
public:
    explicit TNamedFunction(QString name, QString caption = {})
        : m_name(std::move(name)), m_caption(std::move(caption)) {}
    QString GetFunctionName() const override { return m_name; }
    int GetFunctionCategory() const override { return 11; }
    QString GetMenuCaption() const override { return m_caption; }
    QString GetTitleCaption() const override { return {}; }

private:
    QString m_name, m_caption;
};

// Runs `action` once the modal loop of the next window is running.
void whenShown(std::function<void()> action) {
    // The zero timer fires only when an event loop runs, so this must be called before
    // ShowDefault() blocks. The action may capture the test's locals by reference, because the
    // test is still inside ShowDefault() when it runs.
    QTimer::singleShot(0, std::move(action));
}

// Returns the first visible host among the top-level widgets, whether or not it has the keyboard
// focus, and null when there is none. With two hosts visible the choice would depend on Qt's list
// order.
TFormChild* activeHost() {
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (auto* host = qobject_cast<TFormChild*>(widget); host && host->isVisible())
            return host;
    }
    return nullptr;
}

// A view whose layout data the test sets.
class TLayoutFrame : public TFrameKx2Base {
    Q_OBJECT
public:
    QByteArray GetLayoutData() override { return data; }
    QByteArray data;
};

}  // namespace

TEST(ViewFramework, AFrameThatOverridesNothingHasTheBaseAnswers) {
    TPlainFrame frame;
    EXPECT_EQ(frame.GetFrameName(), "TPlainFrame");
    EXPECT_EQ(frame.GetMenuCaption(), "TPlainFrame");
    EXPECT_EQ(frame.GetFrameCategory(), 0);
    EXPECT_TRUE(frame.GetIsSingleInstance());
    EXPECT_TRUE(frame.GetIsSizable());
    EXPECT_FALSE(frame.GetIsLimitCount());
    EXPECT_TRUE(frame.GetIsGlobalShortCut());
    // The base does not copy itself: Clone() hands back the same frame.
    EXPECT_EQ(frame.Clone(), &frame);
    EXPECT_TRUE(frame.GetLayoutData().isEmpty());
    // The length is given because the data holds a zero byte. Built from the bare literal, the
    // array would stop after the first byte and the round trip would prove less.
    frame.SetLayoutData(QByteArray("\x01\x00\x02", 3));
    EXPECT_EQ(frame.GetLayoutData(), QByteArray("\x01\x00\x02", 3));
}

TEST(ViewFramework, RegistryKeepsTheFirstOfTwoEqualIdsAndFindsViewsByFrameName) {
    TKx2FunctionRegistry registry;  // not the program's: that one holds the units' registrations
    registry.RegisterMenuFunction(11, new TNamedFunction("CheckUpdate", "first"));
    registry.RegisterMenuFunction(11, new TNamedFunction("CheckUpdate", "second"));
    TDialogFrame prototype;
    registry.RegisterFrame(11, &prototype);
    registry.RegisterFrame(11, [] { return static_cast<TFrameKx2Base*>(new TPlainFrame); });

    // Four registrations leave three entries: the second CheckUpdate is dropped, while the
    // prototype and the factory add one each. Valid indices are thus 0 to 2, and index 3 below
    // gives null.
    ASSERT_EQ(registry.GetFunctionCount(), 3);
    EXPECT_EQ(registry.GetFunctionByName("CheckUpdate")->GetMenuCaption(), "first");
    EXPECT_EQ(registry.GetFunctionByFrameName("DialogView")->GetFunctionFrame(), &prototype);
    // The factory was registered without a name, yet its view is found under the name the frame
    // itself reports.
    EXPECT_NE(registry.GetFunctionByName("TPlainFrame"), nullptr);
    EXPECT_EQ(registry.GetFunctionByIndex(3), nullptr);
    EXPECT_EQ(registry.GetFunctionByName("nothing"), nullptr);

    QStringList seen;
    registry.ExecuteFunction(nullptr, "CheckUpdate", "IsManualUpdate=n");  // nobody listens
    registry.OnExecuteFunction = [&](QObject*, const QString& id, const QStringList& params) {
        seen << id << params;
    };
    registry.ExecuteFunction(nullptr, "CheckUpdate", "IsManualUpdate=n");
    // Only the second call shows up: a call made while OnExecuteFunction is empty is neither kept
    // nor repeated once a listener is set.
    EXPECT_EQ(seen, (QStringList{"CheckUpdate", "IsManualUpdate=n"}));
}

TEST(ViewFramework, HostSizesItselfFromTheViewAndKeepsTheTemplateForAnEmptySize) {
    // Created on the heap because a view that is not single-instance is deleted by its host, and
    // the host here dies at the end of the test.
    auto* sized = new TDialogFrame(false, QRect(0, 0, 335, 242));
    TFormChild sizedHost(nullptr, sized);
    EXPECT_EQ(sizedHost.size(), QSize(335, 242));
    EXPECT_EQ(sizedHost.windowTitle(), "A Dialog");
    EXPECT_TRUE(sizedHost.objectName().startsWith("Frm_DialogView"));

    auto* unsized = new TDialogFrame;
    TFormChild plainHost(nullptr, unsized);
    EXPECT_EQ(plainHost.size(), QSize(480, 255));
    // Both views report the same frame name, so the host must add something of its own to keep its
    // object names distinct.
    EXPECT_NE(plainHost.objectName(), sizedHost.objectName());
}

TEST(ViewFramework, ModalDialogEndsWithTheResultTheViewSetsOrCancelOnEscape) {
    auto* frame = new TDialogFrame;
    QPointer<TFrameKx2Base> watch(frame);
    auto* host = new TFormChild(nullptr, frame);
    whenShown([&] {
        ASSERT_NE(activeHost(), nullptr);
        // Inside the host the frame's parent widget is the host itself, which is how a view
        // reaches the window that has to end the modal loop.
        static_cast<TFormChild*>(frame->parentWidget())->SetModalResult(6);
    });
    EXPECT_EQ(host->ShowDefault(), 6);
    // These counters can still be read after ShowDefault() returns because the host's deletion is
    // deferred. They must be checked before the deferred deletes are delivered below, which free
    // the frame.
    EXPECT_EQ(frame->reloads, 1);
    EXPECT_EQ(frame->closes, 1);
    // No event loop is running here that would carry out deleteLater(), so the pending deletes are
    // delivered by hand. Without this the QPointer would still point to a live frame.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(watch.isNull());  // a multi-instance view dies with its window

    auto* second = new TDialogFrame;
    auto* secondHost = new TFormChild(nullptr, second);
    whenShown([&] { QTest::keyClick(activeHost(), Qt::Key_Escape); });
    // Escape gives result 2, the same as the view's own Close() gives in the next test.
    EXPECT_EQ(secondHost->ShowDefault(), 2);
}

TEST(ViewFramework, SingleInstanceViewOutlivesItsWindowUnlessSkipped) {
    // On the stack on purpose: if the host deleted a single-instance view, or kept it as a child
    // and deleted it in its destructor, this object would be destroyed twice.
    TDialogFrame frame(true);
    auto* host = new TFormChild(nullptr, &frame);
    whenShown([&] { frame.Close(); });
    EXPECT_EQ(host->ShowDefault(), 2);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(frame.unloads, 1);
    // The host has to release the view before it dies, since a QWidget deletes its children. A
    // null parent after the deferred delete shows that it did.
    EXPECT_EQ(frame.parentWidget(), nullptr);

    // On the heap this time, because with the skip flag set the host deletes even a
    // single-instance view. The host is never shown, so the destructor alone must do it.
    auto* skipped = new TDialogFrame(true);
    QPointer<TFrameKx2Base> watch(skipped);
    auto* skippingHost = new TFormChild(nullptr, skipped);
    skippingHost->SetSkipSingletonFlag(true);
    delete skippingHost;
    EXPECT_TRUE(watch.isNull());
}

TEST(ViewFramework, FocusNextSkipsHiddenAndDisabledControls) {
    QWidget form;
    auto* hidden = new QLineEdit(&form);
    auto* disabled = new QLineEdit(&form);
    auto* target = new QLineEdit(&form);
    form.show();
    hidden->hide();
    disabled->setEnabled(false);
    // hasFocus() is true only in the active window, so the form is activated before the focus is
    // moved.
    QApplication::setActiveWindow(&form);
    // The list is in order of preference: the first two entries cannot take the focus, one hidden
    // and one disabled, so it falls to the third.
    FocusNext({hidden, disabled, target});
    EXPECT_TRUE(target->hasFocus());
}

// The save-template button stores the view's layout under the frame ID it is given and tells
// the user in the user's language; a view with no layout stores and says nothing.
TEST(ViewFramework, SaveRuntimeTemplateStoresTheLayoutAndSaysSoInTheUsersLanguage) {
    kx2test::TempDir dir;
    // One message in two languages. The cases below pick the text through the Language preference:
    // 1 shows the ENG text, 2 the CHT one.
    dir.write("texts.xml", "<KX2><Messages><ResourceStrings>"
                           "<Item id=\"Save template successfully\"><ENG>Save template successfully</ENG>"
                           "<CHT>Saved in Chinese</CHT></Item>"
                           "</ResourceStrings></Messages></KX2>");
    // The text table is shared by the whole program, as is the Language preference, so both are
    // put back at the end of the test for the tests that follow.
    TResourceMan::SetInstance(std::make_unique<TResourceMan>(dir.filePath("texts.xml")));
    TUserConfigMgr& store = TUserConfigMgr::GetInstance();
    const struct {
        const char* frameId;
        QByteArray data;
        const char* language;
        bool saved;
        QStringList shown;
    } cases[] = {
        {"Template View A", QByteArray("\x01\xAB", 2), "1", true, {"Save template successfully"}},
        {"Template View B", QByteArray("\x02", 1), "2", true, {"Saved in Chinese"}},
        {"Template View C", QByteArray(), "1", false, {}},
    };
    // Each case uses a frame ID of its own, so the empty value expected for the third cannot be
    // confused with a layout stored by an earlier case.
    for (const auto& c : cases) {
        store.StoreIniValue("Preference", "Language", c.language);
        TLayoutFrame frame;
        frame.data = c.data;
        // Must exist before the save: it answers the message box with OK, so the test does not
        // wait for a user, and keeps the texts shown.
        kx2test::DialogAnswerer dialogs([](const rt::DialogRequest&) { return int(rt::mrOk); });
        EXPECT_EQ(frame.SaveRuntimeTemplate(c.frameId), c.saved) << c.frameId;
        EXPECT_EQ(dialogs.texts(), c.shown) << c.frameId;
        // The layout is stored as upper-case hex, so the bytes 01 and AB read back as 01AB. A view
        // without data leaves an empty value.
        EXPECT_EQ(store.GetLayoutValue(c.frameId), QString::fromLatin1(c.data.toHex().toUpper()))
            << c.frameId;
    }
    store.StoreIniValue("Preference", "Language", "");
    TResourceMan::SetInstance(nullptr);
}

// A view left to the base's colours, in a window of its own as some views open, under a dark
// scheme: its label and edit draw in the scheme's label and data colours, never the
// platform's black on the scheme's dark ground.
TEST(ViewFramework, AFrameInAWindowOfItsOwnDrawsItsControlsInTheSchemesColours) {
    TUserConfigMgr& store = TUserConfigMgr::GetInstance();
    store.StoreIniValue("Preference", "Color", "NightTestColor");
    store.StoreIniValue("NightTestColor", "BackColor", "$00202020");
    // Scheme colours are written blue, green, red: $0010E0E0 is blue 10, green E0, red E0, hence
    // QColor(0xE0, 0xE0, 0x10) below. The data colour is its mirror, so swapping red and blue, or
    // label and data, fails the test.
    store.StoreIniValue("NightTestColor", "LabelFontColor", "$0010E0E0");
    store.StoreIniValue("NightTestColor", "DataColor", "$00E0E010");
    store.StoreIniValue("NightTestColor", "NormalInputBackColor", "$00303030");
    QWidget window;
    auto* frame = new TPlainFrame(&window);
    auto* label = new QLabel(QStringLiteral("Price"), frame);
    auto* edit = new QLineEdit(QStringLiteral("1234"), frame);
    edit->move(0, 30);
    frame->InitializeColor();
    // Views paint their own ground in the window's colour, as Account Status does.
    frame->setAutoFillBackground(true);
    frame->resize(200, 60);
    window.resize(200, 60);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    EXPECT_EQ(label->palette().color(QPalette::WindowText), QColor(0xE0, 0xE0, 0x10));
    EXPECT_EQ(edit->palette().color(QPalette::Text), QColor(0x10, 0xE0, 0xE0));
    EXPECT_EQ(edit->palette().color(QPalette::Base), QColor(0x30, 0x30, 0x30));
    EXPECT_EQ(frame->palette().color(QPalette::Window), QColor(0x20, 0x20, 0x20));
    EXPECT_EQ(kx2test::unreadableControls(&window), QStringList());
    // The store is shared between tests, so the scheme choice is cleared and later views do not
    // come up in the night colours.
    store.StoreIniValue("Preference", "Color", "");
}

// The readability measure the views' tests share reads what a person sees: a one-letter label
// as narrow as its glyph on the ground beside it (readable dark on light, a fault black on
// black), a caption in a panel collapsed to a line not at all, as it is not drawn, and a wide
// label on the part where its caption stands: one its panel cuts off is not read, one in the
// shown part is.
TEST(ViewFramework, TheReadabilityMeasureReadsNarrowLabelsOnTheirGroundAndSkipsWhatIsNotDrawn) {
    const struct {
        const char* what;
        QColor ground, text;
        int panelHeight;
        QString caption;
        Qt::Alignment align;
        bool fault;
    } cases[] = {
        {"dark on light", QColor(0xF0, 0xF0, 0xF0), Qt::black, 30, QStringLiteral("I"),
         Qt::AlignLeft, false},
        {"black on black", Qt::black, Qt::black, 30, QStringLiteral("I"), Qt::AlignLeft, true},
        {"collapsed", Qt::black, Qt::black, 1, QStringLiteral("I"), Qt::AlignLeft, false},
        {"black on black, shown", Qt::black, Qt::black, 30, QStringLiteral("Qty"), Qt::AlignLeft,
         true},
        {"black on black, cut off", Qt::black, Qt::black, 30, QStringLiteral("Qty"), Qt::AlignRight,
         false},
    };
    for (const auto& c : cases) {
        QWidget window;
        QPalette palette = window.palette();
        // Set on the window only: the panel and the label inherit both colours, and the automatic
        // fill paints the ground the label is read against.
        palette.setColor(QPalette::Window, c.ground);
        palette.setColor(QPalette::WindowText, c.text);
        window.setPalette(palette);
        window.setAutoFillBackground(true);
        auto* panel = new QWidget(&window);
        // The panel clips its children. At height 1 it shows only its top line, while the label
        // starts at y 4, so nothing of the label is drawn and there is no fault to report.
        panel->setGeometry(10, 10, 100, c.panelHeight);
        auto* label = new QLabel(c.caption, panel);
        label->setObjectName(QStringLiteral("lbI"));
        label->setAlignment(c.align | Qt::AlignVCenter);
        label->move(20, 4);
        // The one-letter label as narrow as its glyph; the others run on past the panel.
        label->resize(c.caption.size() == 1 ? label->sizeHint() : QSize(300, 20));
        window.resize(140, 60);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        EXPECT_EQ(kx2test::unreadableControls(&window).size(), c.fault ? 1 : 0) << c.what;
    }
}

// The measures of cut texts the walks share: a caption longer than its control, or standing
// past the panel that holds its control, is cut, one the user scrolls to is not; a figure
// wider than its edit or choice box is cut (it reads as another figure), a box's words scroll.
TEST(ViewFramework, TheCutTextMeasuresReadTheControlAndThePanelThatHoldsIt) {
    const QString caption = QStringLiteral("Available Balance");
    const QString figure = QStringLiteral("1,234,567.89");
    // Widths are measured in the application's font and the cases are built from them, so the
    // table holds whatever font the platform supplies.
    const int need = QFontMetrics(QApplication::font()).horizontalAdvance(caption);
    const int figureNeed = QFontMetrics(QApplication::font()).horizontalAdvance(figure);
    enum Kind { Label, Button, Group, Edit, Choice };
    const struct {
        const char* what;
        Kind kind;
        QString text;
        int panelWidth, controlWidth;
        bool scrolled, cut;
    } cases[] = {
        {"label whole", Label, caption, need + 40, need + 10, false, false},
        {"label narrower than its caption", Label, caption, need + 40, need / 2, false, true},
        {"label whole, its panel ends mid-caption", Label, caption, need / 2 + 10, need + 10, false,
         true},
        {"label past a scroll area's edge", Label, caption, need / 2 + 10, need + 10, true, false},
        {"button narrower than its caption", Button, caption, need + 40, need / 2, false, true},
        {"button whole", Button, caption, need + 40, need + 40, false, false},
        {"group box narrower than its title", Group, caption, need + 40, need / 2, false, true},
        {"group box whole", Group, caption, need + 60, need + 50, false, false},
        {"edit whole", Edit, figure, need * 2, figureNeed + 40, false, false},
        {"edit narrower than its figure", Edit, figure, need * 2, figureNeed / 2, false, true},
        {"edit with words", Edit, caption, need * 2, need / 2, false, false},
        {"choice box whole", Choice, figure, need * 2, figureNeed + 60, false, false},
        {"choice box narrower than its figure", Choice, figure, need * 2, figureNeed / 2, false,
         true},
    };
    for (const auto& c : cases) {
        QWidget window;
        QWidget* panel = nullptr;
        if (c.scrolled) {
            auto* scroll = new QScrollArea(&window);
            scroll->setGeometry(0, 0, c.panelWidth, 60);
            panel = new QWidget;
            // Wider than the control, so the control is whole inside the scrolled widget and only
            // the scroll area's edge hides part of it. The scroll area takes ownership of the
            // panel in setWidget().
            panel->resize(c.controlWidth + 20, 40);
            scroll->setWidget(panel);
        } else {
            panel = new QWidget(&window);
            panel->setGeometry(0, 0, c.panelWidth, 60);
        }
        QWidget* control = nullptr;
        switch (c.kind) {
            case Label:
                control = new QLabel(c.text, panel);
                break;
            case Button:
                control = new QPushButton(c.text, panel);
                break;
            case Group:
                control = new QGroupBox(c.text, panel);
                break;
            case Edit:
                control = new QLineEdit(c.text, panel);
                break;
            case Choice: {
                auto* box = new QComboBox(panel);
                box->addItem(c.text);
                control = box;
                break;
            }
        }
        control->setObjectName(QStringLiteral("control"));
        control->setGeometry(4, 4, c.controlWidth, c.kind == Group ? 40 : 24);
        // Wider than the widest panel, need * 2, so the window never cuts anything itself and a
        // reported cut comes from the control or its panel.
        window.resize(need * 2 + 80, 80);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        // Edits and choice boxes go through the figure measure, which lets words pass: the edit
        // with words is half as wide as its text and still expects no fault.
        const QString fault = c.kind == Edit || c.kind == Choice ? kx2test::clippedFigure(control)
                                                                 : kx2test::clippedCaption(control);
        EXPECT_EQ(!fault.isEmpty(), c.cut) << c.what << ": " << fault.toStdString();
    }
}

#include "ViewFrameworkTest.moc"
