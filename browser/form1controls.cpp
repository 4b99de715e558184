// The controls of form1 as the window is designed: places and sizes in twips, captions, tips,
// fonts and colours. The frame controls come first so that every other control lies above them.
#include <QFrame>

#include "browser/artwork.h"
#include "browser/form1.h"
#include "ui/appearance.h"
#include "ui/combobox.h"
#include "ui/commandbutton.h"
#include "ui/label.h"
#include "ui/listbox.h"
#include "ui/textbox.h"
#include "ui/twips.h"

namespace browser {
namespace {

const QString kArial = QStringLiteral("Arial");
const QString kSansSerif = QStringLiteral("MS Sans Serif");
const QColor kWhite(255, 255, 255);
const QColor kBlack(0, 0, 0);

// Sets the colour for three palette roles because widgets of different kinds draw their text with
// different ones: WindowText for labels, Text for edit fields, ButtonText for buttons. One helper
// can so serve them all. It works on a copy of the control's palette, so the other roles, such as
// the background, stay as they were.
void setForeColor(QWidget* control, const QColor& color) {
    QPalette p = control->palette();
    p.setColor(QPalette::WindowText, color);
    p.setColor(QPalette::Text, color);
    p.setColor(QPalette::ButtonText, color);
    control->setPalette(p);
}

// A label at a place in twips; a self-sizing one keeps the size of its text.
ui::Label* label(QWidget* form, const QString& name, const QString& caption, QRect twips,
                 const QFont& font, bool autoSize) {
    auto* l = new ui::Label(name, caption, form);
    l->setFont(font);
    setForeColor(l, kBlack);
    ui::placeTwips(l, twips.x(), twips.y(), twips.width(), twips.height());
    // Comes after the font and the designed size so that the text's own size has the last word.
    // lblsayi, for example, is placed only 90 twips wide, yet showCount later gives it numbers of
    // several digits.
    if (autoSize) l->setAutoSize(true);
    return l;
}

// Leaves the placing to the caller, since the frame pieces get a full rectangle and the title
// buttons only a position. The form is the parent and owns the image.
ui::Image* frameImage(QWidget* form, const QString& name, const QPixmap& picture, bool stretch) {
    auto* image = new ui::Image(name, form);
    image->setStretch(stretch);
    image->setPicture(picture);
    return image;
}

}  // namespace

// Must run before wireEvents, which looks up the title pieces, the title buttons and lblTitle by
// the object names given here. A name changed here has to change there too.
void form1::buildFrame() {
    using artwork::FramePiece;
    using artwork::TitleButton;
    // Created from the bottom of the stacking order up: a later sibling paints over an earlier.
    struct Piece {
        const char* name;
        FramePiece piece;
        bool stretch;
        QRect designed;  // twips
    };
    // The edges and the middle of the title bar stretch, while the corners and title ends do not.
    // The rectangles are equal cells of 285 by 450 twips in two rows, not places along the
    // window's edges; onLoad calls ApplySkin before the window is centred.
    const Piece pieces[] = {
        {"imgWindowRight", FramePiece::WindowRight, true, {9960, 480, 285, 450}},
        {"imgWindowLeft", FramePiece::WindowLeft, true, {9600, 480, 285, 450}},
        {"imgWindowBottom", FramePiece::WindowBottom, true, {9240, 480, 285, 450}},
        {"imgTitleMain", FramePiece::TitleMain, true, {8880, 480, 285, 450}},
        {"imgWindowBottomRight", FramePiece::WindowBottomRight, false, {9960, 0, 285, 450}},
        {"imgWindowBottomLeft", FramePiece::WindowBottomLeft, false, {9600, 0, 285, 450}},
        {"imgTitleRight", FramePiece::TitleRight, false, {9240, 0, 285, 450}},
        {"imgTitleLeft", FramePiece::TitleLeft, false, {8880, 0, 285, 450}},
    };
    for (const Piece& p : pieces) {
        ui::Image* image =
            frameImage(this, QString::fromLatin1(p.name), artwork::framePiece(p.piece), p.stretch);
        ui::placeTwips(image, p.designed.x(), p.designed.y(), p.designed.width(),
                       p.designed.height());
    }
    struct Button {
        const char* name;
        TitleButton button;
        QPoint designed;  // twips
    };
    const Button buttons[] = {
        {"imgTitleHelp", TitleButton::Help, {10320, 0}},
        {"imgTitleClose", TitleButton::Close, {10320, 360}},
        {"imgTitleMinimize", TitleButton::Minimize, {10320, 720}},
    };
    for (const Button& b : buttons) {
        ui::Image* image =
            frameImage(this, QString::fromLatin1(b.name), artwork::titleButton(b.button), false);
        // Only the position is set here, no size. At 96 dpi a pixel is 15 twips, so x = 10320
        // becomes 688 and the steps of 360 twips put the buttons 24 pixels apart.
        image->move(ui::twipsToWholePixelsX(b.designed.x()),
                    ui::twipsToWholePixelsY(b.designed.y()));
    }
    // Made after the title pieces, so it lies above them.
    ui::Label* title = label(this, QStringLiteral("lblTitle"), QStringLiteral("Zarvo CD Gezgini"),
                             {6600, 0, 1695, 240}, ui::designFont(kArial, 9.75, true), true);
    // Replaces the black that label() gives its labels.
    setForeColor(title, kWhite);
}

// Fills the control pointers, which are null until then. wireEvents connects through them and so
// has to come afterwards.
void form1::buildControls() {
    const QFont arialBold = ui::designFont(kArial, 8.25, true);
    const QFont arialUnderlined = ui::designFont(kArial, 8.25, true, true);
    const QFont sansBold = ui::designFont(kSansSerif, 8.25, true);
    setFont(ui::designFont(kSansSerif, 8.25));  // the window's default font

    txtSearch = new ui::TextBox(QStringLiteral("txtSearch"), this);
    txtSearch->setFont(ui::designFont(kSansSerif, 8.25));
    ui::setBackColor(txtSearch, kWhite);
    ui::placeTwips(txtSearch, 120, 840, 4455, 285);

    struct Button {
        // The address of the form1 pointer to fill, so that one loop can both create the buttons
        // and store them.
        ui::CommandButton** member;
        const char* name;
        QString caption;
        QString tip;
        QRect twips;
        QColor back;
    };
    const Button buttons[] = {
        {&Command3,
         "Command3",
         {},
         QStringLiteral("Girdiğiniz Programı arar."),
         {4680, 720, 495, 495},
         kWhite},
        {&Command4,
         "Command4",
         {},
         QStringLiteral("Tüm Programları Listeler."),
         {4680, 1440, 495, 495},
         kWhite},
        {&Command2, "Command2", {}, {}, {4680, 2040, 495, 495}, QColor(192, 255, 192)},
        {&Command5,
         "Command5",
         QStringLiteral("Listele"),
         QStringLiteral("Soldaki kutucuktaki dergi sayısının programlarını listeler."),
         {9360, 3600, 855, 375},
         kWhite},
        {&Command1,
         "Command1",
         QStringLiteral("Kapat"),
         QStringLiteral("Programı Kapatır."),
         {9240, 4080, 1095, 495},
         kWhite},
    };
    for (const Button& b : buttons) {
        auto* button = new ui::CommandButton(QString::fromLatin1(b.name), b.caption, this);
        button->setFont(arialBold);
        if (!b.tip.isEmpty()) button->setToolTip(b.tip);
        ui::setBackColor(button, b.back);
        ui::placeTwips(button, b.twips.x(), b.twips.y(), b.twips.width(), b.twips.height());
        *b.member = button;
    }
    // The pointers are set by the loop above, so pictures and the default button can only follow
    // it. The three buttons with a picture are those with an empty caption in the table.
    Command3->setPicture(artwork::buttonPicture(artwork::ButtonPicture::Search));
    Command4->setPicture(artwork::buttonPicture(artwork::ButtonPicture::ListAll));
    Command2->setPicture(artwork::buttonPicture(artwork::ButtonPicture::Copier));
    setDefaultButton(Command3);

    lstdata = new ui::ListBox(QStringLiteral("lstdata"), this);
    lstdata->setFont(sansBold);
    ui::setBackColor(lstdata, kWhite);
    ui::placeTwips(lstdata, 120, 1440, 4455, 4320);
    // entries_ starts without a box because lstdata does not exist when the members are
    // initialised. This binds it to the real one and has to happen before anything is listed,
    // searched or counted.
    entries_ = EntryList(lstdata);

    label(this, QStringLiteral("Label4"), QStringLiteral("Aranacak Programın Adı"),
          {120, 600, 2175, 255}, arialUnderlined, false);
    label(this, QStringLiteral("Label5"), QStringLiteral("Program Adı - Dergi Sayı"),
          {120, 1200, 2055, 255}, arialUnderlined, false);
    label(this, QStringLiteral("Label7"), QStringLiteral("Program Sayısı :"),
          {1080, 5880, 1335, 210}, arialBold, true);
    // The one label here whose pointer is kept, because showCount rewrites its caption after every
    // listing and search. The others are fixed texts that the form owns.
    lblsayi = label(this, QStringLiteral("lblsayi"), QStringLiteral("0"), {2520, 5880, 90, 210},
                    arialBold, true);
    label(this, QStringLiteral("Label1"), QStringLiteral("   Program Adı :"),
          {5760, 960, 1335, 255}, arialUnderlined, false);
    label(this, QStringLiteral("Label2"), QStringLiteral(" Açıklama :"), {6120, 1320, 1095, 255},
          arialUnderlined, false);
    label(this, QStringLiteral("Label3"), QStringLiteral("Bulunduğu CD :"), {5760, 3240, 1245, 210},
          arialUnderlined, true);
    label(this, QStringLiteral("Label6"), QStringLiteral(" Kayıtlı Dergiler "),
          {5640, 3600, 1335, 255}, arialUnderlined, false);

    txtProgad = new ui::TextBox(QStringLiteral("txtProgad"), this);
    txtaciklama = new ui::MultiLineTextBox(QStringLiteral("txtaciklama"), this);
    // With the bar always present, the room for the text keeps the same width for short and long
    // descriptions.
    txtaciklama->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    txtNerede = new ui::TextBox(QStringLiteral("txtNerede"), this);
    const std::pair<QWidget*, QRect> boxes[] = {{txtProgad, {7080, 960, 3375, 285}},
                                                {txtaciklama, {7080, 1320, 3375, 1845}},
                                                {txtNerede, {7080, 3240, 3375, 285}}};
    for (const auto& [box, twips] : boxes) {
        box->setFont(sansBold);
        ui::setBackColor(box, kWhite);
        setForeColor(box, kBlack);
        ui::placeTwips(box, twips.x(), twips.y(), twips.width(), twips.height());
    }

    Combo1 = new ui::ComboBox(QStringLiteral("Combo1"), true, true, this);
    Combo1->setFont(arialBold);
    ui::setBackColor(Combo1, kWhite);
    // A hint, not an item of the list. Command5_Click compares this text with the chosen entry, so
    // while the hint stands there the button lists nothing.
    Combo1->setText(QStringLiteral("Tekil Listeleme için..."));
    ui::placeTwips(Combo1, 7080, 3600, 2175, 330);

    auto* logo = new ui::Image(QStringLiteral("Image1"), this);
    // The picture is a little smaller than its box. At 96 dpi 2310 by 1455 twips are 154 by 97
    // pixels; the one-pixel line on each side leaves 152 by 95, so a centred logo of 150 by 93
    // keeps a margin of one pixel all round.
    logo->setPicture(artwork::logo(QSize(150, 93)));
    logo->setFrameStyle(QFrame::Box | QFrame::Plain);
    logo->setLineWidth(1);
    logo->setAlignment(Qt::AlignCenter);
    ui::placeTwips(logo, 6000, 4200, 2310, 1455);

    // Tab follows the layout: the search, the list and its buttons, then the details and the
    // issue box.
    QWidget* const tabOrder[] = {txtSearch,   Command3,  lstdata, Command4, Command2, txtProgad,
                                 txtaciklama, txtNerede, Combo1,  Command5, Command1};
    // Qt chains the tab order pair by pair, each call continuing from the widget of the one
    // before. The 11 controls make 10 links, and the bound i + 1 keeps the last step inside the
    // array.
    for (std::size_t i = 0; i + 1 < std::size(tabOrder); ++i)
        setTabOrder(tabOrder[i], tabOrder[i + 1]);

    List2 = new ui::ListBox(QStringLiteral("List2"), this);
    ui::placeTwips(List2, 5520, 1800, 1215, 450);
    // A child created before its window is shown would appear with it, so it is hidden explicitly.
    // ScanIssueFolder fills it with the database file names in the order of issues_.
    List2->hide();
    List3 = new ui::ListBox(QStringLiteral("List3"), this);
    ui::placeTwips(List3, 5520, 2280, 1215, 450);
    List3->hide();
}

}  // namespace browser
