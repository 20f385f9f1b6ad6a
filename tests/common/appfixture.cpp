#include "common/appfixture.h"

#include "app/forms.h"
#include "app/umain.h"
#include "connection/portquery.h"
#include "platform/memo.h"

AppFixture::AppFixture(const QStringList &ports)
{
    setPortNameSource([ports] { return ports; });
    createForms();
}

AppFixture::~AppFixture()
{
    delete FmMain;
    resetPortNameSource();
}

TFmMain *AppFixture::window() const
{
    return FmMain;
}

QStringList AppFixture::newLogLines() const
{
    return FmMain->Mem_Messages->Lines().mid(1);
}
