#include "LanguageControl.h"

#include "rtException.h"
#include "rtLanguageModule.h"
#include "zubBroker.h"

#include <QApplication>
#include <QAbstractItemView>
#include <QComboBox>
#include <QHeaderView>
#include <QSignalBlocker>
#include <QTableView>
#include <QEvent>
#include <QLibraryInfo>
#include <QTranslator>
#include <QWidget>

#include <memory>

namespace {

// The module whose texts a form was last given by a switch.
const char* const kReadFrom = "kx2LanguageModule";

// A window or frame made after a switch reads its texts from the module when it is first
// polished, as a form of the module's language would be built from it. The captions its code
// builds in English (grid titles, tabs, labels) are the program's texts: each widget takes
// them in the module's language when it is polished, shown and drawn, since a view lays out
// its grids' columns and its tabs when it is shown or when its data arrives.
class TNewFormTexts : public QObject {
public:
    bool eventFilter(QObject* watched, QEvent* event) override {
        const QEvent::Type type = event->type();
        if ((type != QEvent::Polish && type != QEvent::Show && type != QEvent::Paint) ||
            !watched->isWidgetType())
            return false;
        rt::TLanguageModule* module = rt::resourceModule();
        if (!module)
            return false;
        auto* widget = static_cast<QWidget*>(watched);
        // A form the switch itself re-read keeps what its code set since.
        if (type == QEvent::Polish && watched->property(kReadFrom).toString() != module->FileName())
            rt::ReloadInheritedComponent(widget, *module);
        if (givesOtherTexts(module)) {
            rt::TranslateBuiltCaptions(widget, *module);
            // A dialog's title its code gave in English, read as it opens; a title that
            // leads with the dialog's name and then names what it shows ("Loan Contract - A1")
            // takes the name's entry.
            if (type == QEvent::Show && widget->isWindow() && !widget->windowTitle().isEmpty())
                widget->setWindowTitle(rt::moduleTitle(widget->windowTitle()));
        }
        return false;
    }

private:
    // The English module gives every program text as it stands: with it loaded, the captions
    // are not looked up again at every paint.
    bool givesOtherTexts(const rt::TLanguageModule* module) {
        // By file: a module loaded after a switch may take the freed one's place in memory.
        if (module->FileName() != m_file) {
            m_file = module->FileName();
            m_givesOtherTexts = false;
            for (const auto& [english, text] : module->Entries(QStringLiteral("Texts")))
                if (english != text) {
                    m_givesOtherTexts = true;
                    break;
                }
        }
        return m_givesOtherTexts;
    }

    QString m_file;
    bool m_givesOtherTexts = false;
};

// The choices of a list a window keeps open through the switch ("Manual", "Normal") were given
// in the last language: each one the last language gave is given in this one. A choice no
// module names (an account, a symbol) stays as it is; the code reads a choice by its place.
void translateChoices(QWidget* form, const rt::TLanguageModule* shownIn) {
    if (!shownIn)
        return;
    for (QComboBox* box : form->findChildren<QComboBox*>()) {
        if (box->isEditable())
            continue;
        const QSignalBlocker quiet(box);
        for (int i = 0; i < box->count(); ++i)
            if (const QString english = shownIn->SourceOf(box->itemText(i)); !english.isNull())
                box->setItemText(i, rt::moduleText(english));
    }
    // So are the cells and headers of its tables and lists ("Server", "Connected").
    for (QAbstractItemView* view : form->findChildren<QAbstractItemView*>()) {
        QAbstractItemModel* model = view->model();
        if (!model || qobject_cast<QComboBox*>(view->parentWidget()))
            continue;
        const auto again = [&](const QVariant& shown) {
            const QString english = shownIn->SourceOf(shown.toString());
            return english.isNull() ? QString() : rt::moduleText(english);
        };
        // Quietly: a view that takes a changed cell for the user's edit must not act on it.
        const QSignalBlocker quiet(model);
        for (int c = 0; c < model->columnCount(); ++c)
            if (const QString text = again(model->headerData(c, Qt::Horizontal)); !text.isEmpty())
                model->setHeaderData(c, Qt::Horizontal, text);
        for (int r = 0; r < model->rowCount(); ++r)
            for (int c = 0; c < model->columnCount(); ++c) {
                const QModelIndex at = model->index(r, c);
                if (const QString text = again(at.data()); !text.isEmpty())
                    model->setData(at, text);
            }
        view->viewport()->update();
        if (auto* table = qobject_cast<QTableView*>(view))
            table->horizontalHeader()->viewport()->update();
    }
}

// Qt's own dialogs (the file chooser of Save and Load Desktop, the colour and font choosers)
// speak the desk's language through Qt's translations, where the system holds them.
void installQtTexts(int index) {
    static QTranslator* translator = nullptr;
    if (!qApp)
        return;
    if (translator) {
        QCoreApplication::removeTranslator(translator);
        delete translator;
        translator = nullptr;
    }
    const QString locale = index == 2   ? QStringLiteral("zh_TW")
                           : index == 3 ? QStringLiteral("zh_CN")
                                        : QString();
    if (locale.isEmpty())
        return;
    auto texts = std::make_unique<QTranslator>();
    if (texts->load(QStringLiteral("qtbase_") + locale,
                    QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        translator = texts.release();
        QCoreApplication::installTranslator(translator);
    }
}

void watchNewForms() {
    static TNewFormTexts* filter = nullptr;
    if (filter || !qApp)
        return;
    filter = new TNewFormTexts;
    filter->setParent(qApp);
    qApp->installEventFilter(filter);
}

}  // namespace

void TLanguageControl::RetranslateItems(QWidget* root) {
    const rt::TLanguageModule* module = rt::resourceModule();
    if (!root || !module)
        return;
    const rt::TLanguageModule* shownIn = rt::previousResourceModule();
    rt::TranslateBuiltCaptions(root, *module, shownIn);
    for (QWidget* child : root->findChildren<QWidget*>())
        rt::TranslateBuiltCaptions(child, *module, shownIn);
    translateChoices(root, shownIn);
}

TLanguageControl& TLanguageControl::GetInstance() {
    static TLanguageControl control;
    return control;
}

TLanguageControl::TLanguageControl() : ProgramFile(QCoreApplication::applicationFilePath()) {}

int TLanguageControl::LocaleOf(int index) {
    switch (index) {
        case 1:
            return 2057;
        case 2:
            return 3076;
        case 3:
            return 2052;
        default:
            return 0;
    }
}

void TLanguageControl::ChangeLanguage(int index, bool allForms) {
    try {
        if (OnPriceFramesChangeLanguage)
            OnPriceFramesChangeLanguage(index);
        if (OnChartChangeLanguage)
            OnChartChangeLanguage(index);
        if (OnOptionFramesChangeLanguage)
            OnOptionFramesChangeLanguage(index);
        const int locale = LocaleOf(index);
        if (locale == 0)
            return;
        const bool loaded = rt::LoadNewResourceModule(ProgramFile, locale);
        // The price frames' own variable: the broker file is decoded with it when it loads.
        BrokerCodePage = index == 2 ? 950 : index == 3 ? 936 : 0;
        if (!loaded)
            return;
        installQtTexts(index);
        watchNewForms();
        try {
            for (QWidget* form : QApplication::topLevelWidgets()) {
                if (allForms || form->objectName().startsWith(QLatin1String("FormMain"))) {
                    rt::ReloadInheritedComponent(form, *rt::resourceModule());
                    form->setProperty(kReadFrom, rt::resourceModule()->FileName());
                    // A window shown in the last language (a view kept from the last
                    // session) is read back from it.
                    const rt::TLanguageModule* shownIn = rt::previousResourceModule();
                    rt::TranslateBuiltCaptions(form, *rt::resourceModule(), shownIn);
                    for (QWidget* child : form->findChildren<QWidget*>())
                        rt::TranslateBuiltCaptions(child, *rt::resourceModule(), shownIn);
                    translateChoices(form, shownIn);
                }
            }
        } catch (const std::exception&) {
            // A form that cannot take its texts keeps the old ones.
        }
        if (OnLanguageChanged)
            OnLanguageChanged(index);
    } catch (const rt::Exception&) {
        // The switch stops where it failed; the program goes on in the language it has.
    }
}
