// SPDX-License-Identifier: GPL-3.0-or-later
#include "session/inifile.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

// Unlike assert, this also works in builds with NDEBUG. The fuzzer records the abort as a crash of
// the current input.
void check(bool condition)
{
    if (!condition)
        std::abort();
}

// Keys come stripped already; a value equal to one only loses enclosing quotes.
QString readBackOf(QString text)
{
    // The size check keeps a lone quote from matching itself as both ends. Just one pair goes: "a"
    // becomes a, and ""a"" becomes "a".
    if (text.size() >= 2 && (text.front() == u'"' || text.front() == u'\'') &&
        text.back() == text.front())
        text = text.sliced(1, text.size() - 2);
    return text;
}

// A rewrite must read back to itself.
void checkStable(const IniFile &ini)
{
    const QByteArray bytes = ini.serialize();
    IniFile again;
    again.parse(bytes);
    // The input itself may differ from its rewrite; only the rewrite has to come back byte for
    // byte.
    check(again.serialize() == bytes);
    check(again.sectionNames() == ini.sectionNames());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    IniFile ini;
    ini.parse(QByteArrayView(data, qsizetype(size)));

    const QStringList sections = ini.sectionNames();
    for (const QString &section : sections) {
        check(ini.hasSection(section));
        for (const QString &key : ini.keyNames(section)) {
            check(ini.hasKey(section, key));
            (void)ini.value(section, key);
        }
    }
    checkStable(ini);
    if (sections.isEmpty())
        return 0;

    const QString &section = sections.front();
    const QStringList keys = ini.keyNames(section);
    // setValue may refuse the key as a value; then there is nothing to read back.
    if (!keys.isEmpty() && ini.setValue(section, keys.front(), keys.front())) {
        IniFile reread;
        reread.parse(ini.serialize());
        check(reread.value(section, keys.front()) == readBackOf(keys.front()));
    }
    check(ini.setValue(section, u"FuzzKey", u"value"));
    // Written as FuzzKey and read as fuzzkey: lookup must ignore case.
    check(ini.value(section, u"fuzzkey") == u"value");
    checkStable(ini);

    // `section` refers into the separate list taken above, so it stays valid after the section is
    // erased.
    ini.eraseSectionTree(section);
    check(!ini.hasSection(section));
    checkStable(ini);
    return 0;
}
