// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/testutils.h"
#include "platform/serial/lazserial.h"
#include "platform/widgets/combobox.h"
#include "platform/widgets/controls.h"
#include "platform/widgets/ecaccordion.h"
#include "platform/widgets/imagelist.h"
#include "platform/widgets/memo.h"
#include "session/inifile.h"
#include "session/propertystore.h"
#include "session/storedproperties.h"

#include <QTemporaryDir>
#include <QTest>

namespace {

// The section the properties are stored under. rootText() and several tests spell the same name
// out in bytes, so they have to change together with it.
const QString kRoot = QStringLiteral("TApplication.FmTest");

// A small window with one component of each stored kind, and one that belongs to another
// window built on it.
struct Fixture
{
    // Each component is created with a parent, and Qt's parent ownership deletes it together with
    // the form, so the raw pointers below need no cleanup. The object names matter as much as the
    // objects, because entries such as "Box.Checked" are resolved through them.
    Fixture()
    {
        form.setObjectName("FmTest");
        form.resize(300, 200);
        box = make<TCheckBox>(&form, "Box");
        combo = make<TComboBox>(&form, "Combo");
        // Three items make 0 to 2 the valid indexes, plus -1 for no selection. The rows in
        // reading() that go out of range depend on this count.
        combo->setItems({"a", "b", "c"});
        memo = make<TMemo>(&form, "Memo");
        // lineListReading_data() expects exactly these two lines wherever a stored list is to be
        // ignored.
        memo->setLines({"one", "two"});
        panel = make<TPanel>(&form, "Pnl");
        serial = make<TLazSerial>(&form, "Serial");
        images = make<TImageList>(&form, "Images");
        // The parent is the panel, not the form, so finding this component takes a search below
        // the form's direct children.
        accordion = make<TECAccordion>(panel, "Accordion");
        accordion->AddItem("Page0");
        accordion->AddItem("Page1");
        accordion->setImages(images);
        // A window inside the window: neither its own properties nor those of the check box in it
        // may be resolved from the outer form.
        other = make<TForm>(&form, "FmOther");
        make<TCheckBox>(other, "Inner");
    }

    template<typename T, typename P> T *make(P *parent, const char *name)
    {
        auto *t = new T(parent);
        t->setObjectName(QString::fromLatin1(name));
        return t;
    }

    // The result points at components of this Fixture, so it is usable only while the Fixture
    // lives, and a second Fixture has to resolve the list again.
    QList<StoredProperty> resolve(const QString &list)
    {
        return resolveStoredProperties(&form, list);
    }

    // Starts from an empty IniFile, so the serialized result holds nothing but what
    // saveProperties() wrote.
    IniFile saved(const QString &list)
    {
        IniFile ini;
        saveProperties(resolve(list), ini, kRoot);
        return ini;
    }

    // Goes through parse() rather than setValue(), so the text is read the way a file would be,
    // with its quotes, blanks and odd spellings.
    void restore(const QString &list, const QByteArray &text)
    {
        IniFile ini;
        ini.parse(text);
        restoreProperties(resolve(list), ini, kRoot);
    }

    TForm form;
    TCheckBox *box = nullptr;
    TComboBox *combo = nullptr;
    TMemo *memo = nullptr;
    TPanel *panel = nullptr;
    TLazSerial *serial = nullptr;
    TImageList *images = nullptr;
    TECAccordion *accordion = nullptr;
    TForm *other = nullptr;
};

// Builds "Component.Property" from the resolved names rather than from the list, which shows that
// the declared spelling replaces the one that was typed.
QStringList names(const QList<StoredProperty> &properties)
{
    QStringList result;
    for (const StoredProperty &p : properties)
        result << p.componentName + "." + QLatin1String(p.property.name());
    return result;
}

// Serves both as input for a restore and as the expected text of a save, so the line ends have to
// be the CRLF that serialize() writes.
QByteArray rootText(const QByteArray &lines)
{
    return "[TApplication.FmTest]\r\n" + lines;
}

} // namespace

// Follows stored properties through their whole path: a list of entries is resolved to components
// and properties, their values are saved into an IniFile, and the text is restored into a window.
// Round trips use two Fixture objects, so a value can reach the second window only through the
// IniFile. Tests of damaged input append a valid entry or check a neighbouring one, because a bad
// value must not stop the rest.
class TstPropStorage : public QObject
{
    Q_OBJECT
private slots:
    void resolving_data()
    {
        QTest::addColumn<QString>("list");
        QTest::addColumn<QStringList>("resolved");
        // An entry without a dot names a property of the window, and the result carries the
        // window's object name.
        QTest::newRow("bare names are the window's")
            << "Height;Width" << QStringList{"FmTest.Height", "FmTest.Width"};
        QTest::newRow("list order kept") << "Pnl.Width;Box.Checked;Pnl.Color"
                                         << QStringList{"Pnl.Width", "Box.Checked", "Pnl.Color"};
        QTest::newRow("letter case and blanks")
            << " box . CHECKED ;fmtest.width;\tcombo.itemindex\t"
            << QStringList{"Box.Checked", "FmTest.Width", "Combo.ItemIndex"};
        QTest::newRow("empty pieces") << ";;Box.Checked;;" << QStringList{"Box.Checked"};
        // Pieces that do not resolve are dropped without disturbing their neighbours. An entry
        // with a third part is refused as a whole, not cut back to Box.Checked.
        QTest::newRow("unknown components and properties")
            << "Nobody.Checked;Box.Nothing;Box.Checked;Box.Checked.More"
            << QStringList{"Box.Checked"};
        // Box without a dot is looked up as a property of the window, not as the component of that
        // name, and finds nothing.
        QTest::newRow("empty halves") << ".Checked;Box.;Box; . " << QStringList{};
        // Qt's own properties are not stored; ours are found in any letter case.
        QTest::newRow("our names, not Qt's")
            << "Memo.font;Pnl.height;Pnl.objectName;Box.visible;Box.enabled"
            << QStringList{"Memo.Font", "Pnl.Height", "Box.Enabled"};
        QTest::newRow("pointers are not storable")
            << "Accordion.Images;Serial.SynSer;Accordion.ItemIndex;Serial.Device"
            << QStringList{"Accordion.ItemIndex", "Serial.Device"};
        QTest::newRow("another window's components")
            << "Inner.Checked;FmOther.Width" << QStringList{};
        QTest::newRow("nested components")
            << "accordion.ItemIndex" << QStringList{"Accordion.ItemIndex"};
    }
    void resolving()
    {
        QFETCH(QString, list);
        QFETCH(QStringList, resolved);
        Fixture f;
        QCOMPARE(names(f.resolve(list)), resolved);
    }

    // The sorted order is more than cosmetic: it places Height before Size, and
    // fontHeightAndSize() relies on Size being applied last.
    void storableProperties_sortedByName()
    {
        QStringList props;
        for (const QMetaProperty &p : storableProperties(&TFont::staticMetaObject))
            props << QLatin1String(p.name());
        QCOMPARE(props, (QStringList{"CharSet", "Color", "Height", "Name", "Orientation", "Pitch",
                                     "Quality", "Size", "Style"}));
    }

    // The written form of each kind, and the same value back through a restore into a
    // window that held another one.
    void singleValues_data()
    {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QByteArray>("line");
        // Has to differ from the value under test, or a restore that did nothing would pass.
        QTest::addColumn<QVariant>("other");
        // Keeps the enum type in the QVariant, so the comparison after reading is made between two
        // values of the same type.
        const auto baud = [](TBaudRate b) { return QVariant::fromValue(b); };
        QTest::newRow("checked") << "Box.Checked" << QVariant(true) << QByteArray("Box_Checked=1")
                                 << QVariant(false);
        QTest::newRow("unchecked")
            << "Box.Checked" << QVariant(false) << QByteArray("Box_Checked=0") << QVariant(true);
        QTest::newRow("item index")
            << "Combo.ItemIndex" << QVariant(2) << QByteArray("Combo_ItemIndex=2") << QVariant(0);
        QTest::newRow("no item") << "Combo.ItemIndex" << QVariant(-1)
                                 << QByteArray("Combo_ItemIndex=-1") << QVariant(1);
        // Colours are written as decimal numbers with red in the lowest byte: navy is blue 128,
        // and 128 * 65536 = 8388608. Yellow, with red and green at 255, gives 255 + 255 * 256 =
        // 65535.
        QTest::newRow("navy") << "Pnl.Color" << QVariant(clNavy) << QByteArray("Pnl_Color=8388608")
                              << QVariant(clRed);
        QTest::newRow("yellow") << "Pnl.Color" << QVariant(clYellow)
                                << QByteArray("Pnl_Color=65535") << QVariant(clRed);
        // The number is signed: 0x80000005 does not fit a positive 32-bit integer and is written
        // as -2147483648 + 5 = -2147483643.
        QTest::newRow("system colour") << "Pnl.Color" << QVariant(clWindow)
                                       << QByteArray("Pnl_Color=-2147483643") << QVariant(clRed);
        QTest::newRow("default colour") << "Pnl.Color" << QVariant(clDefault)
                                        << QByteArray("Pnl_Color=536870912") << QVariant(clRed);
        QTest::newRow("baud rate")
            << "Serial.BaudRate" << baud(LazSerial::br115200)
            << QByteArray("Serial_BaudRate=br115200") << baud(LazSerial::br__9600);
        QTest::newRow("last baud rate")
            << "Serial.BaudRate" << baud(LazSerial::br921600)
            << QByteArray("Serial_BaudRate=br921600") << baud(LazSerial::br___110);
        QTest::newRow("data bits")
            << "Serial.DataBits" << QVariant::fromValue(LazSerial::db7bits)
            << QByteArray("Serial_DataBits=db7bits") << QVariant::fromValue(LazSerial::db5bits);
        QTest::newRow("parity") << "Serial.Parity" << QVariant::fromValue(LazSerial::pEven)
                                << QByteArray("Serial_Parity=pEven")
                                << QVariant::fromValue(LazSerial::pNone);
        QTest::newRow("stop bits")
            << "Serial.StopBits" << QVariant::fromValue(LazSerial::sbTwo)
            << QByteArray("Serial_StopBits=sbTwo") << QVariant::fromValue(LazSerial::sbOne);
        QTest::newRow("flow control")
            << "Serial.FlowControl" << QVariant::fromValue(LazSerial::fcXonXoff)
            << QByteArray("Serial_FlowControl=fcXonXoff")
            << QVariant::fromValue(LazSerial::fcHardware);
        QTest::newRow("text") << "Serial.Device" << QVariant("/dev/ttyUSB0")
                              << QByteArray("Serial_Device=/dev/ttyUSB0") << QVariant("COM1");
        // An empty text is still written, as a key with nothing after the equals sign, and
        // restoring it clears the old text. A missing key would leave that text alone.
        QTest::newRow("empty text")
            << "Serial.Device" << QVariant("") << QByteArray("Serial_Device=") << QVariant("COM1");
        // A bare entry is stored under the window's object name, so the key has a component part
        // like the others.
        QTest::newRow("window") << "Height" << QVariant(170) << QByteArray("FmTest_Height=170")
                                << QVariant(190);
        QTest::newRow("panel") << "Pnl.Width" << QVariant(77) << QByteArray("Pnl_Width=77")
                               << QVariant(66);
    }
    void singleValues()
    {
        QFETCH(QString, entry);
        QFETCH(QVariant, value);
        QFETCH(QByteArray, line);
        QFETCH(QVariant, other);

        Fixture first;
        // value(0) yields a default-made entry when nothing was resolved, so the next check fails
        // cleanly instead of reading past an empty list.
        const StoredProperty p = first.resolve(entry).value(0);
        QVERIFY(p.component);
        QVERIFY(p.property.write(p.component, value));
        const IniFile ini = first.saved(entry);
        // Compares the whole text, so an extra key or section would be noticed too.
        QCOMPARE(ini.serialize(), rootText(line + "\r\n"));

        Fixture second;
        const StoredProperty q = second.resolve(entry).value(0);
        QVERIFY(q.property.write(q.component, other));
        // Confirms that the second window really took the other value; otherwise the final
        // comparison might prove nothing.
        QCOMPARE(q.property.read(q.component), other);
        restoreProperties(second.resolve(entry), ini, kRoot);
        QCOMPARE(q.property.read(q.component), value);
    }

    void textStripped()
    {
        Fixture f;
        // Blanks around a text are removed when it is saved, and the restore below shows the same
        // for blanks and control characters that a file contains.
        f.serial->setDevice(" \tCOM3  ");
        QCOMPARE(f.saved("Serial.Device").serialize(), rootText("Serial_Device=COM3\r\n"));
        f.restore("Serial.Device", rootText("Serial_Device=\t COM4 \x01\r\n"));
        QCOMPARE(f.serial->Device(), u"COM4"_qs);
    }

    void font()
    {
        Fixture f;
        TFont font;
        font.CharSet = 0;
        font.Color = clBlue;
        // The outer blanks are lost on saving, so the expected font gets the bare name before the
        // comparison at the end. The blank between the two words stays.
        font.Name = "  Liberation Mono ";
        font.Orientation = 900;
        font.Pitch = TFont::fpVariable;
        font.Quality = TFont::fqCleartypeNatural;
        // The height is given in pixels, and the file also gets the size in points: 16 * 72 / 96 =
        // 12. Both keys are written although one follows from the other.
        font.setHeight(-16);
        font.Style = TFont::fsBold | TFont::fsStrikeOut;
        f.memo->setFont(font);
        QCOMPARE(f.saved("Memo.Font").serialize(),
                 rootText("Memo_FontCharSet=0\r\n"
                          "Memo_FontColor=16711680\r\n"
                          "Memo_FontHeight=-16\r\n"
                          "Memo_FontName=Liberation Mono\r\n"
                          "Memo_FontOrientation=900\r\n"
                          "Memo_FontPitch=fpVariable\r\n"
                          "Memo_FontQuality=fqCleartypeNatural\r\n"
                          "Memo_FontSize=12\r\n"
                          "Memo_FontStyle=[fsBold,fsStrikeOut]\r\n"));

        Fixture g;
        IniFile ini = f.saved("Memo.Font");
        restoreProperties(g.resolve("Memo.Font"), ini, kRoot);
        font.Name = "Liberation Mono";
        QCOMPARE(g.memo->Font(), font);
    }

    void fontStyleSets_data()
    {
        QTest::addColumn<int>("style");
        QTest::addColumn<QByteArray>("text");
        QTest::newRow("empty") << 0 << QByteArray("[]");
        QTest::newRow("one") << int(TFont::fsItalic) << QByteArray("[fsItalic]");
        // The flags are combined in reverse here to show that the text follows the declaration and
        // not the order of the expression.
        QTest::newRow("all, in declaration order")
            << int(TFont::fsStrikeOut | TFont::fsUnderline | TFont::fsItalic | TFont::fsBold)
            << QByteArray("[fsBold,fsItalic,fsUnderline,fsStrikeOut]");
    }
    void fontStyleSets()
    {
        QFETCH(int, style);
        QFETCH(QByteArray, text);
        Fixture f;
        TFont font = f.memo->Font();
        font.Style = TFont::TFontStyles(style);
        f.memo->setFont(font);
        const IniFile ini = f.saved("Memo.Font");
        QCOMPARE(ini.value(kRoot, u"Memo_FontStyle"), QString::fromLatin1(text));

        Fixture g;
        // The target starts out bold, so the empty set has to clear a flag; a restore that ignored
        // "[]" would be caught.
        TFont bold = g.memo->Font();
        bold.Style = TFont::fsBold;
        g.memo->setFont(bold);
        restoreProperties(g.resolve("Memo.Font"), ini, kRoot);
        QCOMPARE(int(g.memo->Font().Style), style);
    }

    // Height comes before Size; where a file has them disagree, Size wins.
    void fontHeightAndSize_data()
    {
        QTest::addColumn<QByteArray>("lines");
        QTest::addColumn<int>("height");
        QTest::addColumn<int>("size");
        QTest::newRow("agree") << QByteArray("Memo_FontHeight=-16\r\nMemo_FontSize=12\r\n") << -16
                               << 12;
        // The height -13 is applied first, then size 20 replaces it: 20 * 96 / 72 = 26.67, rounded
        // to 27 and negated.
        QTest::newRow("size wins")
            << QByteArray("Memo_FontHeight=-13\r\nMemo_FontSize=20\r\n") << -27 << 20;
        // The lines are swapped, but the outcome is the same, because the order of the sorted
        // property names decides and not that of the file.
        QTest::newRow("size wins, in any order")
            << QByteArray("Memo_FontSize=20\r\nMemo_FontHeight=-13\r\n") << -27 << 20;
        // The size follows from the height: 21 * 72 / 96 = 15.75, which rounds to 16.
        QTest::newRow("height alone") << QByteArray("Memo_FontHeight=-21\r\n") << -21 << 16;
        // The other way round, 8 * 96 / 72 = 10.67 becomes a height of -11.
        QTest::newRow("size alone") << QByteArray("Memo_FontSize=8\r\n") << -11 << 8;
    }
    void fontHeightAndSize()
    {
        QFETCH(QByteArray, lines);
        QFETCH(int, height);
        QFETCH(int, size);
        Fixture f;
        f.restore("Memo.Font", rootText(lines));
        QCOMPARE(f.memo->Font().height(), height);
        QCOMPARE(f.memo->Font().size(), size);
    }

    // How each kind reads a written value that is not the one it wrote.
    void reading_data()
    {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QByteArray>("value");
        // Invalid: the property keeps its value.
        QTest::addColumn<QVariant>("restored");
        // An invalid QVariant, which reading() replaces with the value it read before the restore.
        const QVariant unchanged;
        const QVariant br115200 = QVariant::fromValue(LazSerial::br115200);
        // The lowest 32-bit integer must come through intact; the value 2147483648 further down is
        // one above the highest.
        QTest::newRow("number") << "Pnl.Color" << QByteArray("-2147483648")
                                << QVariant(int(0x80000000u));
        QTest::newRow("number, plus sign") << "Pnl.Color" << QByteArray("+7") << QVariant(7);
        // A number that cannot be read becomes 0 and does not leave the property alone.
        // Identifiers differ here: an unknown one keeps the old value.
        QTest::newRow("not a number") << "Pnl.Color" << QByteArray("navy") << QVariant(0);
        QTest::newRow("number with a tail") << "Pnl.Color" << QByteArray("12px") << QVariant(0);
        // Out of range also gives 0, neither a wrapped number nor the nearest limit.
        QTest::newRow("beyond 32 bits") << "Pnl.Color" << QByteArray("2147483648") << QVariant(0);
        QTest::newRow("far beyond")
            << "Pnl.Color" << QByteArray("99999999999999999999") << QVariant(0);
        QTest::newRow("empty number") << "Pnl.Color" << QByteArray("") << QVariant(0);
        QTest::newRow("quoted number") << "Pnl.Color" << QByteArray("\"42\"") << QVariant(42);
        // The text is turned into 0 first, and 0 is a valid index, so the selection moves from 1
        // to 0.
        QTest::newRow("selector, not a number")
            << "Combo.ItemIndex" << QByteArray("x") << QVariant(0);
        // 3 is a readable number but one past the last of the three items, so the combo box keeps
        // index 1.
        QTest::newRow("selector beyond its list")
            << "Combo.ItemIndex" << QByteArray("3") << unchanged;
        QTest::newRow("selector below -1") << "Combo.ItemIndex" << QByteArray("-2") << unchanged;
        QTest::newRow("any number checks") << "Box.Checked" << QByteArray("-3") << QVariant(true);
        // A switch is read as a number too: "true" is not one, so it counts as 0 and unchecks,
        // while -3 above is not 0 and checks.
        QTest::newRow("words uncheck") << "Box.Checked" << QByteArray("true") << QVariant(false);
        QTest::newRow("identifier in other case")
            << "Serial.BaudRate" << QByteArray("BR115200") << br115200;
        QTest::newRow("unknown identifier")
            << "Serial.BaudRate" << QByteArray("br999999") << unchanged;
        // Enum values are matched by identifier, in any letter case, and a plain number is not
        // accepted in place of one.
        QTest::newRow("ordinal is no identifier")
            << "Serial.BaudRate" << QByteArray("12") << unchanged;
        QTest::newRow("empty identifier") << "Serial.BaudRate" << QByteArray("") << unchanged;
        // Stripped again once the quotes are gone.
        QTest::newRow("double quotes")
            << "Serial.Device" << QByteArray("\" COM3 \"") << QVariant("COM3");
        QTest::newRow("single quotes")
            << "Serial.Device" << QByteArray("'COM3'") << QVariant("COM3");
        // Quotes are removed only as a matching pair; here the two ends differ, so both stay part
        // of the text.
        QTest::newRow("unpaired quotes")
            << "Serial.Device" << QByteArray("\"COM3'") << QVariant("\"COM3'");
        // A single character cannot be both the opening and the closing quote, so it is kept.
        QTest::newRow("lone quote") << "Serial.Device" << QByteArray("\"") << QVariant("\"");
        // The fixture's accordion has two pages, so 1 is the last valid index.
        QTest::newRow("accordion beyond its pages")
            << "Accordion.ItemIndex" << QByteArray("2") << unchanged;
    }
    void reading()
    {
        QFETCH(QString, entry);
        QFETCH(QByteArray, value);
        QFETCH(QVariant, restored);
        Fixture f;
        // Index 1 is neither the 0 that unreadable numbers turn into nor the -1 of no selection,
        // so a kept value can be told from a reset one.
        f.combo->setItemIndex(1);
        const StoredProperty p = f.resolve(entry).value(0);
        QVERIFY(p.component);
        const QVariant before = p.property.read(p.component);
        // Built from the resolved names, the key has the same form that a save writes, such as
        // Box_Checked.
        const QByteArray key = p.componentName.toLatin1() + "_" + p.property.name();
        // The width comes last in the list and in the text, so it is reached only if the value
        // before it did not end the restore.
        f.restore(entry + ";Pnl.Width", rootText(key + "=" + value + "\r\nPnl_Width=88\r\n"));
        QCOMPARE(p.property.read(p.component), restored.isValid() ? restored : before);
        // The next value is restored whatever became of this one.
        QCOMPARE(f.panel->Width(), 88);
    }

    void fontSetReading_data()
    {
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<int>("style");
        const int bold = TFont::fsBold;
        const int italic = TFont::fsItalic;
        QTest::newRow("as written") << QByteArray("[fsBold,fsItalic]") << (bold | italic);
        QTest::newRow("blanks and case") << QByteArray("[ fsItalic , FSBOLD ]") << (bold | italic);
        // Words are compared whole: "bold" without its prefix is as unknown as "fsHeavy", and
        // neither spoils the known word beside it.
        QTest::newRow("unknown words ignored") << QByteArray("[fsBold,fsHeavy,bold]") << bold;
        // The brackets may be missing, and a blank separates words just as a comma does.
        QTest::newRow("no brackets") << QByteArray("fsUnderline fsStrikeOut")
                                     << int(TFont::fsUnderline | TFont::fsStrikeOut);
        QTest::newRow("open bracket") << QByteArray("[fsItalic") << italic;
        // Text without a known word gives the empty set and so clears the style, unlike an unknown
        // enum identifier, which changes nothing.
        QTest::newRow("nothing known") << QByteArray("junk") << 0;
    }
    void fontSetReading()
    {
        QFETCH(QByteArray, value);
        QFETCH(int, style);
        Fixture f;
        TFont font = f.memo->Font();
        // The style set beforehand must be gone wherever the text does not name it, which shows
        // that the stored set replaces the old one and is not added to it.
        font.Style = TFont::fsStrikeOut;
        f.memo->setFont(font);
        f.restore("Memo.Font", rootText("Memo_FontStyle=" + value + "\r\n"));
        QCOMPARE(int(f.memo->Font().Style), style);
    }

    void missingKeysChangeNothing()
    {
        Fixture f;
        f.box->setChecked(true);
        f.combo->setItemIndex(2);
        f.serial->setDevice("COM9");
        const QString list = "Box.Checked;Combo.ItemIndex;Serial.Device;Serial.Parity;Memo.Font;"
                             "Memo.Lines;Pnl.Color;Height";
        // Taken as a snapshot through the store itself, so one comparison at the end covers every
        // entry in the list.
        const IniFile before = f.saved(list);
        // Two ways for a key to be missing: here the section exists without the keys, and in the
        // next call there is no section at all.
        f.restore(list, rootText("Unrelated=1\r\n"));
        f.restore(list, "");
        QCOMPARE(f.saved(list).serialize(), before.serialize());
    }

    void lineLists()
    {
        Fixture f;
        // Lines with outer blanks, quotes or no text are the ones that a reader which strips and
        // unquotes would alter.
        f.memo->setLines({"  padded\t", "\"quoted\"", "", "'x'", "last"});
        IniFile ini;
        // Prepares a longer old list whose Item8 must not survive, a section below it, and one
        // whose name merely starts the same way.
        ini.parse("[TApplication.FmTest.Memo_Lines]\r\nCount=9\r\nItem8=old\r\n\r\n"
                  "[TApplication.FmTest.Memo_Lines.Child]\r\nk=v\r\n\r\n"
                  "[TApplication.FmTest.Memo_LinesMore]\r\nk=v\r\n");
        saveProperties(f.resolve("Memo.Lines"), ini, kRoot);
        // Rewritten as a new section at the end, items exactly as the lines are; a
        // section below it goes, a look-alike name stays.
        QCOMPARE(ini.serialize(), QByteArray("[TApplication.FmTest.Memo_LinesMore]\r\nk=v\r\n\r\n"
                                             "[TApplication.FmTest.Memo_Lines]\r\n"
                                             "Count=5\r\n"
                                             "Item0=  padded\t\r\n"
                                             "Item1=\"quoted\"\r\n"
                                             "Item2=\r\n"
                                             "Item3='x'\r\n"
                                             "Item4=last\r\n"));

        IniFile reread;
        // Parses the written text afresh, so the lines pass through the file format before they
        // are restored.
        reread.parse(ini.serialize());
        Fixture g;
        restoreProperties(g.resolve("Memo.Lines"), reread, kRoot);
        // The round trip is not exact: lines are saved as they are, but reading strips outer
        // blanks and takes off paired quotes.
        QCOMPARE(g.memo->Lines(), (QStringList{"padded", "quoted", "", "x", "last"}));

        // An emptied list leaves no section behind.
        f.memo->setLines({});
        saveProperties(f.resolve("Memo.Lines"), ini, kRoot);
        QCOMPARE(ini.sectionNames(), QStringList{"TApplication.FmTest.Memo_LinesMore"});
    }

    void lineListReading_data()
    {
        QTest::addColumn<QByteArray>("section");
        QTest::addColumn<QStringList>("lines");
        // The fixture's own lines, expected back when the count is missing, unreadable or not
        // above 0. A stored list without a usable count changes nothing.
        const QStringList laidOut{"one", "two"};
        QTest::newRow("as written")
            << QByteArray("Count=2\r\nItem0=a\r\nItem1=b\r\n") << QStringList{"a", "b"};
        QTest::newRow("key case") << QByteArray("COUNT=1\r\nitem0=a\r\n") << QStringList{"a"};
        // Blanks inside the quotes survive here, whereas a plain text value such as Serial.Device
        // is stripped once more after its quotes are removed.
        QTest::newRow("quotes keep inner blanks")
            << QByteArray("Count=1\r\nItem0=\" padded \"\r\n") << QStringList{" padded "};
        // The count fixes the number of lines, so a gap becomes an empty line and the later item
        // keeps its position.
        QTest::newRow("missing item")
            << QByteArray("Count=3\r\nItem0=a\r\nItem2=c\r\n") << QStringList{"a", "", "c"};
        QTest::newRow("fewer than stored")
            << QByteArray("Count=1\r\nItem0=a\r\nItem1=b\r\n") << QStringList{"a"};
        QTest::newRow("no count") << QByteArray("Item0=a\r\n") << laidOut;
        QTest::newRow("count 0") << QByteArray("Count=0\r\nItem0=a\r\n") << laidOut;
        QTest::newRow("negative count") << QByteArray("Count=-4\r\nItem0=a\r\n") << laidOut;
        QTest::newRow("count not a number") << QByteArray("Count=two\r\nItem0=a\r\n") << laidOut;
        // Bounded by what the section holds, not by what it claims.
        QTest::newRow("huge count") << QByteArray("Count=2147483647\r\nItem0=a\r\nItem1=b\r\n")
                                    << QStringList{"a", "b", ""};
    }
    void lineListReading()
    {
        QFETCH(QByteArray, section);
        QFETCH(QStringList, lines);
        Fixture f;
        f.restore("Memo.Lines;Pnl.Width", "[TApplication.FmTest]\r\nPnl_Width=61\r\n\r\n"
                                          "[TApplication.FmTest.Memo_Lines]\r\n" +
                                              section);
        // For the huge count the result has three lines, as many as the section has keys with
        // Count included: the two items and an empty line for the absent Item2.
        QCOMPARE(f.memo->Lines(), lines);
        QCOMPARE(f.panel->Width(), 61);
    }

    // A component that refuses a value (a device that does not exist) stops nothing.
    void failingAssignmentSwallowed()
    {
        // A fresh temporary folder is empty, so the device path below is certain not to exist.
        QTemporaryDir dir;
        const QByteArray missing = dir.filePath("no-such-device").toUtf8();
        Fixture f;
        // The device comes before Active in the list, so the port already has the missing path
        // when it is told to open.
        f.restore(
            "Serial.Device;Serial.Active;Box.Checked",
            rootText("Serial_Device=" + missing + "\r\nSerial_Active=1\r\nBox_Checked=1\r\n"));
        // The device name stays although opening it failed: the text itself was valid, and only
        // the switch to active is refused.
        QCOMPARE(f.serial->Device(), QString::fromUtf8(missing));
        QVERIFY(!f.serial->Active());
        QVERIFY(f.box->Checked());
    }

    void strip()
    {
        // Control characters count as blanks at both ends, while the blank between the letters is
        // kept.
        QCOMPARE(stripBlanks(u"\x01 \t a b \x1f\x20"), u"a b"_qs);
        // Only codes up to 32: a no-break space is kept.
        QCOMPARE(stripBlanks(u"\u00a0a\u00a0"), u"\u00a0a\u00a0"_qs);
        // Text made up of blanks alone leaves an empty string.
        QCOMPARE(stripBlanks(u"  "), QString());
    }
};

TETRALINE_TEST(TstPropStorage);
#include "tst_propstorage.moc"
