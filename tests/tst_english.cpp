// The window in English: every text a control shows, its tips, tabs, headers and boxes, the
// winners page, the status bar and the About box carry no Chinese but the party's own data; the
// options page and the toolbar hold their longer English captions; and the language changed back
// and forth during a draw changes the texts and nothing of the draw or the record.

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QStyle>
#include <QTabWidget>
#include <QToolButton>
#include <QtTest>

#include "about/unitAbout.h"
#include "core/language.h"
#include "widgets/winnerspage.h"
#include "windowsupport.h"

using Language::TLanguage;

namespace
{

const QString kTranslations = QStringLiteral(TAVEL_DIST_DIR "/translations");

// The party's own words, which stay as the organisers wrote them in any language.
const QStringList kPartyData = { QStringLiteral("三等奖"), QStringLiteral("一等奖"),
    QStringLiteral("张三"), QStringLiteral("李四"), QStringLiteral("王五"), QStringLiteral("赵六"),
    QStringLiteral("销售部"), QStringLiteral("财务部"), QStringLiteral("研发部"),
    QStringLiteral("坏节") };

bool HasCjk(const QString &text)
{
    static const QRegularExpression cjk(QStringLiteral("[\\x{3000}-\\x{9fff}\\x{ff00}-\\x{ffef}]"));
    return cjk.match(text).hasMatch();
}

// The English of the portable folder, in the installation's translations/ where the window looks
// for it.
void AddTranslations(TestInstall &install)
{
    QDir().mkpath(install.Path("translations"));
    QVERIFY(QFile::copy(kTranslations + QStringLiteral("/tavelmira_en.qm"),
        install.Path("translations/tavelmira_en.qm")));
}

// An installation with a names list, prizes (one section the prize file cannot use) and a name
// without its photo, so that the page's lists and its report all have lines.
void AddParty(TestInstall &install)
{
    install.AddDefaults(4);
    AddTranslations(install);
    TestFiles::Write(install.Path("photos/names.csv"),
        QStringLiteral("file,name,department\np01.jpg,张三,销售部\np02.jpg,李四,财务部\n"
                       "p03.jpg,王五,研发部\np04.jpg,赵六,销售部\np99.jpg,赵六,研发部\n")
            .toUtf8());
    TestFiles::Write(install.Path("Setting/PRIZES.INI"),
        QStringLiteral("[1]\nName=三等奖\nCount=2\n[2]\nName=一等奖\nCount=1\n[坏节]\nName=x\n")
            .toUtf8());
}

bool InLanguageChoice(const QWidget *widget)
{
    for (; widget; widget = widget->parentWidget())
        if (widget->objectName() == QLatin1String("cmbLanguage")
            || widget->objectName() == QLatin1String("lblLanguage"))
            return true;
    return false;
}

void Add(QStringList &texts, const QObject *where, const QString &text)
{
    if (!text.isEmpty())
        texts << QStringLiteral("%1 %2: %3")
                     .arg(QLatin1String(where->metaObject()->className()), where->objectName(),
                         text);
}

void AddModel(QStringList &texts, const QAbstractItemView *view)
{
    const QAbstractItemModel *model = view->model();
    if (!model)
        return;
    for (int column = 0; column < model->columnCount(); ++column)
        Add(texts, view, model->headerData(column, Qt::Horizontal).toString());
    for (int row = 0; row < std::min(model->rowCount(), 50); ++row)
        for (int column = 0; column < model->columnCount(); ++column) {
            const QModelIndex index = model->index(row, column);
            Add(texts, view, model->data(index, Qt::DisplayRole).toString());
            Add(texts, view, model->data(index, Qt::ToolTipRole).toString());
        }
}

// Every text root and its children show or hold for a tip, shown or hidden.
QStringList TextsOf(QWidget *root)
{
    QStringList texts;
    QList<QWidget *> widgets = root->findChildren<QWidget *>();
    widgets.prepend(root);
    for (QWidget *widget : std::as_const(widgets)) {
        // The language's own choice names each language in itself.
        if (InLanguageChoice(widget))
            continue;
        Add(texts, widget, widget->toolTip());
        if (widget->isWindow())
            Add(texts, widget, widget->windowTitle());
        if (auto *label = qobject_cast<QLabel *>(widget))
            Add(texts, widget, label->text());
        if (auto *button = qobject_cast<QAbstractButton *>(widget))
            Add(texts, widget, button->text());
        if (auto *combo = qobject_cast<QComboBox *>(widget))
            for (int i = 0; i < combo->count(); ++i)
                Add(texts, widget, combo->itemText(i));
        if (auto *tabs = qobject_cast<QTabWidget *>(widget))
            for (int i = 0; i < tabs->count(); ++i)
                Add(texts, widget, tabs->tabText(i));
        if (auto *line = qobject_cast<QLineEdit *>(widget)) {
            Add(texts, widget, line->placeholderText());
            Add(texts, widget, line->text());
        }
        if (auto *box = qobject_cast<QPlainTextEdit *>(widget)) {
            Add(texts, widget, box->placeholderText());
            Add(texts, widget, box->toPlainText());
        }
        if (auto *view = qobject_cast<QAbstractItemView *>(widget))
            AddModel(texts, view);
        if (auto *frame = qobject_cast<TPhotoFrame *>(widget))
            Add(texts, widget, frame->Caption());
    }
    return texts;
}

// The texts with Chinese in them once the party's own words are taken out.
QStringList Chinese(const QStringList &texts)
{
    QStringList chinese;
    for (const QString &text : texts) {
        QString rest = text;
        for (const QString &data : kPartyData)
            rest.remove(data);
        if (HasCjk(rest))
            chinese << text;
    }
    return chinese;
}

// The width a control needs to show its caption whole.
int CaptionWidth(const QWidget *control)
{
    QString text;
    int beside = 0;
    if (auto *label = qobject_cast<const QLabel *>(control)) {
        if (label->wordWrap())
            return 0;
        text = label->text();
    } else if (auto *box = qobject_cast<const QCheckBox *>(control)) {
        text = box->text();
        beside = box->style()->pixelMetric(QStyle::PM_IndicatorWidth)
            + box->style()->pixelMetric(QStyle::PM_CheckBoxLabelSpacing);
    } else if (auto *button = qobject_cast<const QAbstractButton *>(control)) {
        text = button->text();
        beside = 4 + (button->icon().isNull() ? 0 : button->iconSize().width() + 4);
    }
    int widest = 0;
    for (const QString &line : text.split(u'\n'))
        widest = std::max(widest, control->fontMetrics().horizontalAdvance(line));
    return widest + beside;
}

void Choose(TfrmMain &frm, TLanguage language)
{
    frm.cmbLanguage->setCurrentIndex(language == TLanguage::English ? 1 : 0);
    frm.cmbLanguageChange();
    QCoreApplication::processEvents(); // the LanguageChange events
}

} // namespace

class TestEnglish : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();
    void windowHasNoChinese();
    void optionsPageAndToolbarHoldTheirCaptions();
    void switchingChangesTextsNotTheDraw();
};

void TestEnglish::cleanup()
{
    Language::Apply(TLanguage::Chinese, kTranslations, {});
}

void TestEnglish::windowHasNoChinese()
{
    TestInstall install;
    AddParty(install);
    QVERIFY(Language::Apply(TLanguage::English, kTranslations, {}));
    auto frm = ShowManual(install);
    DrawOnce(*frm);
    frm->tbHelpClick(); // the About box
    QVERIFY(frmAbout);

    QStringList texts = TextsOf(frm.get());
    texts << TextsOf(frmAbout);
    // the fixture did reach the page: a winner, the names and the report's lines
    QVERIFY(texts.filter(QStringLiteral("三等奖")).size() >= 2);
    QVERIFY(!texts.filter(QStringLiteral("Name without a photo: p99.jpg")).isEmpty());
    QVERIFY(!texts.filter(QStringLiteral("Version: v")).isEmpty());
    const QStringList chinese = Chinese(texts);
    QVERIFY2(chinese.isEmpty(), qPrintable(chinese.join(u'\n')));

    // the same walk finds the Chinese of a window in Chinese: it misses no kind of text
    Choose(*frm, TLanguage::Chinese);
    QVERIFY(Chinese(TextsOf(frm.get())).size() > 50);
    QVERIFY(!Chinese(TextsOf(frmAbout)).isEmpty());
}

// The English captions are longer than the Chinese: none is cut by the fixed places of the
// options page or the toolbar's buttons.
void TestEnglish::optionsPageAndToolbarHoldTheirCaptions()
{
    TestInstall install;
    install.AddDefaults(2);
    for (const TLanguage language : { TLanguage::Chinese, TLanguage::English }) {
        QVERIFY(Language::Apply(language, kTranslations, {}));
        auto frm = ShowManual(install);
        frm->btnShowCommitment->show(); // shown with verifiable draws
        frm->btnRevealSeed->show();
        const QList<QWidget *> controls = frm->tabDefault->findChildren<QWidget *>();
        for (QWidget *control : controls) {
            if (control->parentWidget() != frm->tabDefault || control->isHidden())
                continue;
            const QString name = TextsOf(control).value(0).replace(u'\n', u' ');
            QVERIFY2(control->geometry().right() < kOptionsPanelWidth - 4, qPrintable(name));
            // As wide as its caption's longest line and what stands beside it (the tick, the
            // icon); the heights are the design's, and each English caption takes as many lines
            // as its Chinese.
            const int need = CaptionWidth(control);
            QVERIFY2(control->width() >= need,
                qPrintable(QStringLiteral("%1: %2 wide for %3")
                               .arg(name)
                               .arg(control->width())
                               .arg(need)));
        }
        for (QToolButton *button : { frm->tbStart, frm->ToolButton5, frm->tbOptions, frm->tbEmail,
                 frm->tbHomePage, frm->tbUpdate, frm->tbHelp }) {
            const int text = button->fontMetrics().horizontalAdvance(button->text());
            QVERIFY2(text <= button->width() - 4, qPrintable(button->text()));
        }
        const int stop = frm->tbStart->fontMetrics().horizontalAdvance(
            QCoreApplication::translate("TfrmMain", "结 束"));
        QVERIFY(stop <= frm->tbStart->width() - 4);
    }
}

void TestEnglish::switchingChangesTextsNotTheDraw()
{
    TestInstall install;
    AddParty(install);
    install.WriteOptions(DefaultOptionsText(install.Folder()));
    auto frm = StartManual(install);
    QCOMPARE(frm->tbStart->text(), QStringLiteral("开 始"));
    DrawOnce(*frm);
    const QByteArray record = TestFiles::Read(install.Path("Records/winners.csv"));
    QVERIFY(!record.isEmpty());

    frm->btnBeginClick();
    Tick(*frm);
    QCOMPARE(frm->DrawState(), TDrawState::Drawing);
    const QString photo = frm->PhotoOnShow();
    const QList<int> pool = frm->Pool();
    const QString prizeLine = frm->PrizeLine()->text();

    Choose(*frm, TLanguage::English);
    QCOMPARE(frm->tbStart->text(), QStringLiteral("Stop"));
    QCOMPARE(frm->windowTitle(), QStringLiteral("Corvuna Photo Draw"));
    QVERIFY2(frm->StatusBar->PanelText(1).startsWith(QStringLiteral(" Photos: ")),
        qPrintable(frm->StatusBar->PanelText(1)));
    QVERIFY(frm->StatusBar->PanelText(2).startsWith(QStringLiteral("Photo: ")));
    QVERIFY(frm->WinnersPage()->ExportButton()->text().startsWith(QStringLiteral("Export")));
    QVERIFY(install.OptionsText().contains("strLanguage=en\n"));
    Choose(*frm, TLanguage::Chinese);
    QCOMPARE(frm->tbStart->text(), QStringLiteral("结 束"));
    QVERIFY(frm->StatusBar->PanelText(1).startsWith(QStringLiteral(" 照片数量:")));
    Choose(*frm, TLanguage::English);

    // nothing of the draw or the record changed
    QCOMPARE(frm->DrawState(), TDrawState::Drawing);
    QCOMPARE(frm->PhotoOnShow(), photo);
    QCOMPARE(frm->Pool(), pool);
    QCOMPARE(frm->PrizeLine()->text(), prizeLine); // the prize's own name and its count
    QCOMPARE(TestFiles::Read(install.Path("Records/winners.csv")), record);
    // and the draw goes on to its winner, written once
    Tick(*frm);
    frm->btnBeginClick();
    Tick(*frm);
    QCOMPARE(frm->DrawState(), TDrawState::Idle);
    QCOMPARE(frm->tbStart->text(), QStringLiteral("Start"));
    QCOMPARE(RecordRows(install.Path("Records/winners.csv")).size(), 2);
    // the options file: the nine lines and the language, nothing else
    QCOMPARE(install.OptionsText(), DefaultOptionsText(install.Folder()) + "strLanguage=en\n");
}

QTEST_MAIN(TestEnglish)
#include "tst_english.moc"
