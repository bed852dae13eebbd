// The records of the security database as byte images.
//
// Every record is exactly the bytes that stand in the file (passwords plain; they are scrambled only while a
// file is read or written). Fields are reached through named accessors that read and write little-endian
// integers and fixed-size, NUL-terminated Windows ANSI texts; layouts are checked at compile time below.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace bv {

inline constexpr std::size_t kHeaderSize = 760;
inline constexpr std::size_t kHeaderExtensionSize = 320;
inline constexpr std::size_t kUserRecordSize = 470;
inline constexpr std::size_t kFileControlSize = 12;
inline constexpr std::size_t kProgramControlSize = 14;
inline constexpr std::size_t kShellSettingsSize = 56;
inline constexpr std::size_t kPasswordFieldSize = 17;
inline constexpr std::size_t kGroupNameMax = 16;

// Class ids of the records (byte 2 of every `ClassPrefix`).
inline constexpr std::uint8_t kClassUserRecord = 0;
inline constexpr std::uint8_t kClassFileControl = 1;
inline constexpr std::uint8_t kClassProgramControl = 2;
inline constexpr std::uint8_t kClassShellSettings = 3;
inline constexpr std::uint8_t kClassHeaderExtension = 4;
inline constexpr std::uint8_t kClassDatabaseHeader = 5;

inline constexpr char kDatabaseSignature[8] = {'B', 'R', 'I', 'M', 'V', 'A', 'U', 'L'};

// The role of a group (record byte 118).
// The system a database was stamped for (the header's os_type).
enum OsType : std::uint8_t {
    OsTypeDos = 0,
    OsTypeWindows31 = 1,
    OsTypeWindowsForWorkgroups = 2,
    OsTypeWindows95 = 3,
};

enum UserClass : std::uint8_t {
    UserClassStartup = 1,    // the start-up group; at most one, a valid database has it
    UserClassSingleUser = 2, // the group in force when login mode is off; at most one
    UserClassUnique = 4,     // at most one, no further role
    UserClassOrdinary = 8,   // any number
};

namespace detail {

inline std::uint16_t LoadU16(const std::uint8_t* p) {
    return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}
inline void StoreU16(std::uint8_t* p, std::uint16_t v) {
    p[0] = static_cast<std::uint8_t>(v & 0xFF);
    p[1] = static_cast<std::uint8_t>(v >> 8);
}
// The text of a field: up to its first NUL, and never beyond the terminator position (the last byte).
inline std::string_view LoadText(const std::uint8_t* p, std::size_t size) {
    std::size_t n = 0;
    while (n + 1 < size && p[n] != 0)
        ++n;
    return {reinterpret_cast<const char*>(p), n};
}
// Stores at most size - 1 characters and zero-fills the rest, so the terminator position stays 0.
inline void StoreText(std::uint8_t* p, std::size_t size, std::string_view text) {
    std::size_t n = text.size() < size - 1 ? text.size() : size - 1;
    if (n) std::memcpy(p, text.data(), n);
    std::memset(p + n, 0, size - n);
}

} // namespace detail

// Accessor generators: `name()` / `set_name(v)` for bytes, 16-bit words and texts at a record offset.
#define BV_U8_FIELD(name, offset)                                                                            \
    std::uint8_t name() const {                                                                              \
        return raw_[offset];                                                                                 \
    }                                                                                                        \
    void set_##name(std::uint8_t v) {                                                                        \
        raw_[offset] = v;                                                                                    \
    }
#define BV_U16_FIELD(name, offset)                                                                           \
    std::uint16_t name() const {                                                                             \
        return detail::LoadU16(raw_ + (offset));                                                             \
    }                                                                                                        \
    void set_##name(std::uint16_t v) {                                                                       \
        detail::StoreU16(raw_ + (offset), v);                                                                \
    }
#define BV_TEXT_FIELD(name, offset, size)                                                                    \
    static constexpr std::size_t name##_offset = offset;                                                     \
    static constexpr std::size_t name##_size = size;                                                         \
    std::string_view name() const {                                                                          \
        return detail::LoadText(raw_ + (offset), size);                                                      \
    }                                                                                                        \
    void set_##name(std::string_view v) {                                                                    \
        detail::StoreText(raw_ + (offset), size, v);                                                         \
    }                                                                                                        \
    std::uint8_t* name##_field() {                                                                           \
        return raw_ + (offset);                                                                              \
    }                                                                                                        \
    const std::uint8_t* name##_field() const {                                                               \
        return raw_ + (offset);                                                                              \
    }

// The four bytes at the head of every record: size, class id, schema id.
struct ClassPrefix {
    std::uint8_t raw_[4];

    BV_U16_FIELD(size, 0)
    BV_U8_FIELD(class_id, 2)
    BV_U8_FIELD(schema_id, 3)
    void Set(std::uint16_t record_size, std::uint8_t cls) {
        set_size(record_size);
        set_class_id(cls);
        set_schema_id(0);
    }
};

// A record of N bytes whose first four are its ClassPrefix.
template <std::size_t N> struct ByteRecord {
    std::uint8_t raw_[N];

    static constexpr std::size_t kSize = N;
    std::uint8_t* data() { return raw_; }
    const std::uint8_t* data() const { return raw_; }
    void Clear() { std::memset(raw_, 0, N); }

    std::uint16_t prefix_size() const { return detail::LoadU16(raw_); }
    std::uint8_t class_id() const { return raw_[2]; }
    std::uint8_t schema_id() const { return raw_[3]; }
    void SetPrefix(std::uint8_t cls) {
        detail::StoreU16(raw_, static_cast<std::uint16_t>(N));
        raw_[2] = cls;
        raw_[3] = 0;
    }
};

// Group settings for files (class 1; record bytes 380-391).
struct FileControlSettings : ByteRecord<kFileControlSize> {
    BV_U8_FIELD(file_list_mode, 384 - 380) // 0 lock all, unlock listed; 1 unlock all, lock listed
    BV_U8_FIELD(smart_file_control, 386 - 380)
};

// Group settings for programs (class 2; record bytes 392-405).
struct ProgramControlSettings : ByteRecord<kProgramControlSize> {
    BV_U8_FIELD(program_list_mode, 396 - 392) // 0 lock all, allow listed; 1 unlock all, lock listed
    BV_U8_FIELD(custom_program_control, 397 - 392)
    BV_U8_FIELD(lock_assigned_folders, 398 - 392)
    BV_U8_FIELD(lock_floppy, 399 - 392)
    BV_U8_FIELD(lock_removable, 400 - 392)
    BV_U8_FIELD(lock_network, 401 - 392)
};

// Group settings of DOS, Explorer, file saving, desktop and Control Panel (class 3; record bytes 406-461).
struct ShellSettings : ByteRecord<kShellSettingsSize> {
    BV_U8_FIELD(dos_command_mode, 410 - 406) // 1 built-in dangerous commands, 0 RestrictedCommands list
    BV_U8_FIELD(disable_windowed_dos, 411 - 406)
    BV_U8_FIELD(disable_single_mode_dos, 412 - 406)
    BV_U8_FIELD(prevent_drag_drop, 413 - 406)
    BV_U8_FIELD(disable_explorer_menus, 414 - 406)
    BV_U8_FIELD(explorer_ops_floppy, 415 - 406)
    BV_U8_FIELD(explorer_ops_ejectable, 416 - 406)
    BV_U8_FIELD(explorer_ops_network, 417 - 406)
    BV_U8_FIELD(explorer_ops_assigned, 418 - 406)
    BV_U8_FIELD(explorer_ops_desktop, 419 - 406)
    BV_U8_FIELD(reserved_420, 420 - 406)
    BV_U8_FIELD(save_on_floppy, 421 - 406)
    BV_U8_FIELD(save_on_ejectable, 422 - 406)
    BV_U8_FIELD(save_on_network, 423 - 406)
    BV_U8_FIELD(save_on_hard_disk, 424 - 406)
    BV_U8_FIELD(save_on_desktop, 425 - 406)
    BV_U8_FIELD(save_only_in_assigned_dir, 426 - 406)
    BV_U8_FIELD(preferred_save_location, 427 - 406) // 0 floppy/ejectable, 1 network, 2 hard disk, 3 none
    BV_U8_FIELD(direct_dialogs_to_preferred, 428 - 406)
    BV_U8_FIELD(remind_allowed_locations, 429 - 406)
    BV_U8_FIELD(smart_save, 430 - 406)
    BV_U8_FIELD(reserved_431, 431 - 406)
    BV_U8_FIELD(disable_shut_down, 432 - 406)
    BV_U8_FIELD(no_save_desktop_on_exit, 433 - 406)
    BV_U8_FIELD(disable_run, 434 - 406)
    BV_U8_FIELD(disable_taskbar_properties, 435 - 406)
    BV_U8_FIELD(disable_registry_tools, 436 - 406)
    BV_U8_FIELD(hide_entire_network, 437 - 406)
    BV_U8_FIELD(hide_network_neighborhood, 438 - 406)
    BV_U8_FIELD(protect_all_drives, 439 - 406)
    BV_U8_FIELD(disable_find, 440 - 406)
    BV_U8_FIELD(lock_all_control_panels, 441 - 406)
    BV_U8_FIELD(unlock_selected_control_panels, 442 - 406)
    BV_U8_FIELD(disable_internet_browser, 443 - 406)
    BV_U8_FIELD(protect_wallpaper, 444 - 406)
    BV_U8_FIELD(lock_system_tray, 445 - 406)
};

// One group ("user") of the database, 470 bytes. The three settings records are embedded at 380, 392, 406.
struct UserRecord {
    std::uint8_t raw_[380];
    FileControlSettings file_control;
    ProgramControlSettings program_control;
    ShellSettings shell;
    std::uint8_t reserved_462_[8];

    static constexpr std::size_t kSize = kUserRecordSize;
    std::uint8_t* data() { return reinterpret_cast<std::uint8_t*>(this); }
    const std::uint8_t* data() const { return reinterpret_cast<const std::uint8_t*>(this); }

    std::uint16_t prefix_size() const { return detail::LoadU16(raw_); }
    std::uint8_t class_id() const { return raw_[2]; }
    std::uint8_t schema_id() const { return raw_[3]; }
    BV_TEXT_FIELD(name, 4, 17)
    BV_TEXT_FIELD(password, 21, 17)
    BV_TEXT_FIELD(list_file, 38, 13)
    BV_U8_FIELD(hint_present, 52)
    BV_TEXT_FIELD(hint, 53, 65)
    BV_U8_FIELD(user_class, 118)
    BV_TEXT_FIELD(assigned_dir, 119, 261)
};

// The remote-database settings carried by a database (class 4; header bytes 424-743).
struct HeaderExtension : ByteRecord<kHeaderExtensionSize> {
    BV_U8_FIELD(remote_in_use, 4)
    BV_TEXT_FIELD(remote_path, 5, 260)
    BV_TEXT_FIELD(extra_text_1, 265, 17) // no role of its own; carried unchanged
    BV_TEXT_FIELD(extra_text_2, 282, 17) // no role of its own; carried unchanged
    BV_TEXT_FIELD(remote_password, 299, 17)
};

// The machine-wide settings at the start of every database file, 760 bytes.
struct DatabaseHeader {
    std::uint8_t raw_[424];
    HeaderExtension extension;
    std::uint8_t reserved_744_[16];

    static constexpr std::size_t kSize = kHeaderSize;
    std::uint8_t* data() { return reinterpret_cast<std::uint8_t*>(this); }
    const std::uint8_t* data() const { return reinterpret_cast<const std::uint8_t*>(this); }

    std::uint16_t prefix_size() const { return detail::LoadU16(raw_); }
    std::uint8_t class_id() const { return raw_[2]; }
    std::uint8_t schema_id() const { return raw_[3]; }
    std::string_view signature() const { return {reinterpret_cast<const char*>(raw_ + 4), 8}; }
    BV_U8_FIELD(major_version, 12)
    BV_U8_FIELD(minor_version, 13)
    BV_U8_FIELD(os_type, 14)     // OsType
    BV_U8_FIELD(kind, 15)        // DatabaseKind the object was bound to
    BV_U16_FIELD(login_time, 16) // DOS time of the last login or forced switch-on
    BV_U16_FIELD(login_date, 18) // DOS date of the same moment
    BV_U8_FIELD(protection_on, 22)
    BV_TEXT_FIELD(current_group, 23, 17)
    BV_TEXT_FIELD(password, 40, 17)
    BV_U8_FIELD(password_protect, 57)
    BV_U8_FIELD(prevent_bypass, 58)
    BV_U8_FIELD(login_mode, 59)
    BV_U8_FIELD(login_by_windows_name, 60)
    BV_TEXT_FIELD(backup_password, 61, 17)
    BV_U8_FIELD(force_on_at_startup, 78)
    BV_U8_FIELD(protect_hd_on_floppy_boot, 79)
    BV_U8_FIELD(keyboard_override, 80)
    BV_U8_FIELD(hotkey_count, 81)
    BV_U8_FIELD(hotkey_modifiers, 82)
    std::uint16_t hotkey_key(int i) const { return detail::LoadU16(raw_ + 84 + 2 * i); }
    void set_hotkey_key(int i, std::uint16_t v) { detail::StoreU16(raw_ + 84 + 2 * i, v); }
    BV_U8_FIELD(sweep_at_startup, 92)
    BV_U8_FIELD(sweep_assigned_dirs, 93)
    BV_TEXT_FIELD(owner_name, 100, 33)
    BV_TEXT_FIELD(owner_org, 133, 33)
    BV_TEXT_FIELD(user_dir, 166, 256)
    BV_U16_FIELD(user_count, 422)
};

#undef BV_U8_FIELD
#undef BV_U16_FIELD
#undef BV_TEXT_FIELD

static_assert(sizeof(ClassPrefix) == 4);
static_assert(sizeof(FileControlSettings) == 12 && alignof(FileControlSettings) == 1);
static_assert(sizeof(ProgramControlSettings) == 14 && alignof(ProgramControlSettings) == 1);
static_assert(sizeof(ShellSettings) == 56 && alignof(ShellSettings) == 1);
static_assert(sizeof(HeaderExtension) == 320 && alignof(HeaderExtension) == 1);
static_assert(sizeof(UserRecord) == 470 && alignof(UserRecord) == 1);
static_assert(offsetof(UserRecord, file_control) == 380);
static_assert(offsetof(UserRecord, program_control) == 392);
static_assert(offsetof(UserRecord, shell) == 406);
static_assert(offsetof(UserRecord, reserved_462_) == 462);
static_assert(UserRecord::name_offset == 4 && UserRecord::password_offset == 21 &&
              UserRecord::list_file_offset == 38);
static_assert(UserRecord::hint_offset == 53 && UserRecord::assigned_dir_offset == 119);
static_assert(UserRecord::assigned_dir_offset + UserRecord::assigned_dir_size == 380);
static_assert(sizeof(DatabaseHeader) == 760 && alignof(DatabaseHeader) == 1);
static_assert(offsetof(DatabaseHeader, extension) == 424);
static_assert(offsetof(DatabaseHeader, reserved_744_) == 744);
static_assert(DatabaseHeader::current_group_offset == 23 && DatabaseHeader::password_offset == 40);
static_assert(DatabaseHeader::backup_password_offset == 61 && DatabaseHeader::owner_name_offset == 100);
static_assert(DatabaseHeader::owner_org_offset == 133 && DatabaseHeader::user_dir_offset == 166);
static_assert(DatabaseHeader::user_dir_offset + DatabaseHeader::user_dir_size == 422);
static_assert(HeaderExtension::remote_path_offset == 5 && HeaderExtension::extra_text_1_offset == 265);
static_assert(HeaderExtension::extra_text_2_offset == 282 && HeaderExtension::remote_password_offset == 299);

} // namespace bv
