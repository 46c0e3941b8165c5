#pragma once

#include <QDialog>
#include <QLabel>

class IDesktop;
class QFrame;
class TRzBitBtn;

// A label whose text stands out from the panel: a light copy above-left and a shadow below-right.
// A text wider than the width it may take is broken into lines: between words, and inside a word
// only where the word alone is wider.
class TRzLabel : public QLabel
{
    Q_OBJECT
public:
    explicit TRzLabel(const QString &text, QWidget *parent = nullptr);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }
    // The widest the text may be; 0 (the default) keeps it on one line however wide.
    void SetMaxTextWidth(int width);
    bool Wrapped() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    int m_maxTextWidth = 0;
};

// A link label: underlined, in the highlight colour, with a hand cursor. A left click hands the
// address its text names to the desktop; after the desktop took it the label turns purple.
class TRzURLLabel : public QLabel
{
    Q_OBJECT
public:
    TRzURLLabel(const QString &text, IDesktop &desktop, QWidget *parent = nullptr);

    // The address a text opens. A text with a scheme ("http://", "mailto:") opens as it is; the
    // labels also show bare addresses, so a text with an "@" opens as "mailto:" + text and any
    // other as "http://" + text. Empty for an empty text.
    static QString AddressOf(const QString &text);
    bool Visited() const { return m_visited; }

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    void Open();
    void SetTextColor(const QColor &color);

    IDesktop &m_desktop;
    bool m_pressed = false;
    bool m_visited = false;
};

// What the About box shows.
struct TAboutValues {
    QString softName;
    QString version;
    QString email; // a link: opens the mail program
    QString homePage; // a link: opens the browser
    QString copyright;
};

// The About box: the software name, the maker's contacts, the copyright line, the version and
// the online help link. The box is as designed while the values fit beside the picture; longer
// ones widen it up to a limit, and a text still too long is broken into lines, the rows below
// moving down and the box growing to hold them.
class TfrmAbout : public QDialog
{
    Q_OBJECT
public:
    // desktop opens the links; the system's when none is given.
    TfrmAbout(QWidget *parent, const TAboutValues &values, IDesktop *desktop = nullptr);

    QFrame *RzPanel1 = nullptr;
    TRzLabel *RzLabel1 = nullptr;
    TRzLabel *lblSoftName = nullptr;
    TRzLabel *RzLabel2 = nullptr;
    TRzURLLabel *lblEmail = nullptr;
    TRzLabel *RzLabel3 = nullptr;
    TRzURLLabel *lblHomePage = nullptr;
    TRzLabel *RzLabel4 = nullptr;
    TRzLabel *lblCopyRight = nullptr;
    TRzLabel *RzLabel5 = nullptr;
    TRzLabel *lblVersion = nullptr;
    QFrame *Shape1 = nullptr;
    TRzLabel *RzLabel6 = nullptr;
    TRzURLLabel *RzURLLabel1 = nullptr;
    QLabel *Image1 = nullptr;
    QFrame *RzPanel2 = nullptr;
    TRzBitBtn *btnClose = nullptr;

    void btnCloseClick();

    void setVisible(bool visible) override;
    // The program's name, which follows the language.
    void SetSoftName(const QString &softName);

protected:
    void changeEvent(QEvent *event) override;

private:
    void LayOut();
    void Retranslate();
    void CentreOverOwner();
};
