// A library named like SQLite that lacks sqlite3_step: loading it must leave the program on its
// in-memory engine. Each entry point fails if it is ever called.
extern "C" {
int sqlite3_open(const char*, void** db) {
    *db = nullptr;
    return 1;
}
int sqlite3_close(void*) { return 1; }
int sqlite3_prepare_v2(void*, const char*, int, void** statement, const char**) {
    *statement = nullptr;
    return 1;
}
int sqlite3_finalize(void*) { return 1; }
}
