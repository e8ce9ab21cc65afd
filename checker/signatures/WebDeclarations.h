#pragma once

#include "frontend/SourceLocation.h"

namespace vesk {

class TypeChecker;

// The browser page that web components run in: event and element classes, console, the
// storages, browser, API and navigate. Declared for the checker only; no module object of
// the name itself exists, and nothing of it runs outside a browser.
void declareWebModule(TypeChecker& checker, const SourceLocation& location);

} // namespace vesk
