/*
 * Fills one table of function pointers from the SQLite shared library found at run time. get holds
 * the table and calls load on first use; load opens the library, resolves each name through lookUp
 * and sets `available` last. Callers test `available` before they use the required pointers, and
 * each other pointer before they call it.
 */
#include "stdlib/data/SQLiteApi.h"

#include <dlfcn.h>

#include <initializer_list>

namespace vesk::stdlib {

namespace {

// dlsym checks the name alone, so the signature declared for the slot must match the library's. An
// unknown name leaves the slot null.
template <typename Pointer> void lookUp(void* library, const char* name, Pointer& slot) {
    slot = reinterpret_cast<Pointer>(dlsym(library, name));
}

void load(SQLiteAPI& api) {
    void* library = nullptr;
    // The first name that opens wins; the last is the macOS form.
    for (const char* name : {"libsqlite3.so.0", "libsqlite3.so", "libsqlite3.dylib"})
        if ((library = dlopen(name, RTLD_LAZY))) break;
    if (!library) return;
    // The handle stays open for the life of the process.
    lookUp(library, "sqlite3_open", api.open);
    lookUp(library, "sqlite3_close", api.close);
    lookUp(library, "sqlite3_exec", api.exec);
    lookUp(library, "sqlite3_prepare_v2", api.prepare_v2);
    lookUp(library, "sqlite3_step", api.step);
    lookUp(library, "sqlite3_column_count", api.column_count);
    lookUp(library, "sqlite3_column_name", api.column_name);
    lookUp(library, "sqlite3_column_type", api.column_type);
    lookUp(library, "sqlite3_column_text", api.column_text);
    lookUp(library, "sqlite3_column_int64", api.column_int64);
    lookUp(library, "sqlite3_column_double", api.column_double);
    lookUp(library, "sqlite3_finalize", api.finalize);
    lookUp(library, "sqlite3_errmsg", api.errmsg);
    lookUp(library, "sqlite3_changes", api.changes);
    lookUp(library, "sqlite3_last_insert_rowid", api.last_insert_rowid);
    lookUp(library, "sqlite3_busy_timeout", api.busy_timeout);
    lookUp(library, "sqlite3_total_changes", api.total_changes);
    lookUp(library, "sqlite3_column_bytes", api.column_bytes);
    lookUp(library, "sqlite3_column_blob", api.column_blob);
    lookUp(library, "sqlite3_bind_parameter_count", api.bind_parameter_count);
    lookUp(library, "sqlite3_bind_null", api.bind_null);
    lookUp(library, "sqlite3_bind_int64", api.bind_int64);
    lookUp(library, "sqlite3_bind_double", api.bind_double);
    lookUp(library, "sqlite3_bind_text", api.bind_text);
    lookUp(library, "sqlite3_system_errno", api.system_errno);
    // exec, errmsg and the others can still be null when this is true.
    api.available = api.open && api.close && api.prepare_v2 && api.step && api.finalize;
}

} // namespace

SQLiteAPI& SQLiteAPI::get() {
    static SQLiteAPI instance;
    static bool attempted = false;
    if (!attempted) {
        // Set before loading, so a library installed later is noticed only by a new process.
        attempted = true;
        load(instance);
    }
    return instance;
}

} // namespace vesk::stdlib
