// The in-memory database: the user table, lookups, adding groups, the current group, validation and the
// new-database and new-group values.
#include "database/database.h"
#include "database/ansi_text.h"

#include <cstring>

namespace bv {

namespace {

PoolOffset* Table(const SecurityDatabase& db) {
    return static_cast<PoolOffset*>(db.pool().At(db.user_table));
}

} // namespace

SecurityDatabase::SecurityDatabase() : own_pool_(std::make_unique<HeapPool>()), pool_(own_pool_.get()) {}

SecurityDatabase::SecurityDatabase(Pool& pool) : pool_(&pool) {}

SecurityDatabase::~SecurityDatabase() {
    FreeUsers(*this);
}

// ---- the user table ----

void FreeUsers(SecurityDatabase& db) {
    if (PoolOffset* table = Table(db)) {
        for (int i = db.count() - 1; i >= 0; --i)
            db.pool().Free(table[i]);
        db.pool().Free(db.user_table);
    }
    db.user_table = 0;
    db.header.set_user_count(0);
}

const UserRecord* UserAt(const SecurityDatabase& db, int index) {
    const PoolOffset* table = Table(db);
    if (!table || index < 0 || index >= db.count()) return nullptr;
    return db.pool().As<UserRecord>(table[index]);
}

UserRecord* UserAt(SecurityDatabase& db, int index) {
    return const_cast<UserRecord*>(UserAt(static_cast<const SecurityDatabase&>(db), index));
}

int HasUsers(const SecurityDatabase& db) {
    return db.user_table != 0 ? 1 : 0;
}

UserRecord* NextUser(SecurityDatabase& db, int& cursor) {
    if (cursor <= 0) return nullptr;
    UserRecord* user = UserAt(db, cursor - 1);
    cursor = (user && cursor + 1 <= db.count()) ? cursor + 1 : 0;
    return user;
}

UserRecord* FindUserByName(SecurityDatabase& db, std::string_view name) {
    if (name.empty() || name.size() > kGroupNameMax || !HasUsers(db)) return nullptr;
    for (int i = 0; i < db.count(); ++i) {
        UserRecord* user = UserAt(db, i);
        if (user && AnsiEqualNoCase(user->name(), name)) return user;
    }
    return nullptr;
}

UserRecord* GetCurrentUser(SecurityDatabase& db) {
    return FindUserByName(db, db.header.current_group());
}

UserRecord* FindUserByClass(SecurityDatabase& db, int user_class) {
    int cursor = HasUsers(db);
    while (UserRecord* user = NextUser(db, cursor))
        if (user->user_class() == user_class) return user;
    return nullptr;
}

UserRecord* AddUser(SecurityDatabase& db, const char* name, int user_class) {
    const bool unique_class =
        user_class == UserClassStartup || user_class == UserClassSingleUser || user_class == UserClassUnique;
    for (int i = 0; i < db.count(); ++i) {
        const UserRecord* user = UserAt(db, i);
        if (!user) continue;
        if (unique_class && user->user_class() == user_class) return nullptr;
        // Names that differ only in case name one group (FindUserByName only ever finds the first).
        if (name && AnsiEqualNoCase(user->name(), name)) return nullptr;
    }
    const int count = db.count();
    if (count >= 0xFFFF) return nullptr; // the count is a 16-bit field
    Pool& pool = db.pool();
    PoolOffset record = pool.Allocate(kUserRecordSize);
    if (!record) return nullptr;
    PoolOffset table = pool.Allocate(static_cast<std::uint32_t>((count + 1) * sizeof(PoolOffset)));
    if (!table) {
        pool.Free(record);
        return nullptr;
    }
    auto* entries = pool.As<PoolOffset>(table);
    if (const PoolOffset* old = Table(db)) std::memcpy(entries, old, count * sizeof(PoolOffset));
    entries[count] = record;
    if (db.user_table) pool.Free(db.user_table);
    db.user_table = table;
    db.header.set_user_count(static_cast<std::uint16_t>(count + 1));
    UserRecord* user = pool.As<UserRecord>(record);
    InitUserRecord(*user, name, user_class);
    return user;
}

// ---- the current group ----

DbError SetCurrentUser(SecurityDatabase& db, std::string_view name) {
    if (name.empty() || name.size() > kGroupNameMax || !FindUserByName(db, name)) return DbUserNotFound;
    db.header.set_current_group(name);
    return DbOk;
}

// ---- validation ----

DbError ValidateHeader(const DatabaseHeader& h) {
    if (h.prefix_size() != kHeaderSize) return DbBadClassSize;
    if (h.class_id() != kClassDatabaseHeader) return DbBadClassId;
    if (h.schema_id() != 0) return DbBadSchemaId;
    if (std::memcmp(h.signature().data(), kDatabaseSignature, 8) != 0) return DbBadSignature;
    if (h.major_version() != 2) return DbBadMajorVersion;
    if (h.user_count() == 0) return DbNoProfiles;
    return DbOk;
}

DbError ValidateUser(const UserRecord& u) {
    if (u.prefix_size() != kUserRecordSize || u.program_control.prefix_size() != kProgramControlSize ||
        u.file_control.prefix_size() != kFileControlSize || u.shell.prefix_size() != kShellSettingsSize)
        return DbBadClassSize;
    if (u.class_id() != kClassUserRecord || u.program_control.class_id() != kClassProgramControl ||
        u.shell.class_id() != kClassShellSettings || u.file_control.class_id() != kClassFileControl)
        return DbBadClassId;
    if (u.schema_id() != 0 || u.program_control.schema_id() != 0 || u.shell.schema_id() != 0 ||
        u.file_control.schema_id() != 0)
        return DbBadSchemaId;
    switch (u.user_class()) {
    case UserClassStartup:
    case UserClassSingleUser:
    case UserClassUnique:
    case UserClassOrdinary:
        return DbOk;
    default:
        return DbBadUserClass;
    }
}

// ---- new values ----

void InitDatabaseHeader(DatabaseHeader& h, int kind) {
    std::memset(h.data(), 0, kHeaderSize);
    detail::StoreU16(h.raw_, static_cast<std::uint16_t>(kHeaderSize));
    h.raw_[2] = kClassDatabaseHeader;
    std::memcpy(h.raw_ + 4, kDatabaseSignature, 8);
    h.set_major_version(2);
    h.set_minor_version(1);
    h.set_os_type(OsTypeDos);
    h.set_kind(static_cast<std::uint8_t>(kind));
    h.set_protection_on(1);
    h.set_current_group("Startup");
    h.set_password_protect(0);
    h.set_prevent_bypass(1);
    h.set_login_mode(0);
    h.set_login_by_windows_name(1);
    h.set_force_on_at_startup(1);
    h.set_protect_hd_on_floppy_boot(1);
    h.extension.SetPrefix(kClassHeaderExtension);
}

void InitUserRecord(UserRecord& u, const char* name, int user_class) {
    std::memset(u.data(), 0, kUserRecordSize);
    detail::StoreU16(u.raw_, static_cast<std::uint16_t>(kUserRecordSize));
    if (name) u.set_name(name);
    u.set_user_class(static_cast<std::uint8_t>(user_class));

    FileControlSettings& f = u.file_control;
    f.SetPrefix(kClassFileControl);
    f.set_file_list_mode(0);
    f.set_smart_file_control(1);

    ProgramControlSettings& p = u.program_control;
    p.SetPrefix(kClassProgramControl);
    p.set_program_list_mode(0);
    p.set_custom_program_control(1);
    p.set_lock_assigned_folders(1);
    p.set_lock_floppy(1);
    p.set_lock_removable(1);
    p.set_lock_network(1);

    ShellSettings& s = u.shell;
    s.SetPrefix(kClassShellSettings);
    s.set_dos_command_mode(1);
    s.set_disable_windowed_dos(1);
    s.set_disable_single_mode_dos(1);
    s.set_prevent_drag_drop(1);
    s.set_disable_explorer_menus(1);
    s.set_reserved_420(1);
    s.set_save_only_in_assigned_dir(1);
    s.set_preferred_save_location(0);
    s.set_direct_dialogs_to_preferred(1);
    s.set_remind_allowed_locations(1);
    s.set_smart_save(1);
    s.set_reserved_431(1);
    s.set_disable_shut_down(1);
    s.set_no_save_desktop_on_exit(1);
    s.set_disable_run(1);
    s.set_disable_taskbar_properties(1);
    s.set_disable_registry_tools(1);
    s.set_hide_entire_network(1);
    s.set_hide_network_neighborhood(1);
    s.set_protect_all_drives(0);
    s.set_disable_find(1);
    s.set_lock_all_control_panels(1);
    s.set_unlock_selected_control_panels(0);
    s.set_disable_internet_browser(1);
    s.set_protect_wallpaper(1);
    s.set_lock_system_tray(0);
}

} // namespace bv
