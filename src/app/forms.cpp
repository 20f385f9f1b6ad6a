#include "app/forms.h"

void createForms() {}
