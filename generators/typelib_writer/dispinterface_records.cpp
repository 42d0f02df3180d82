#include "generators/typelib_writer/dispinterface_records.h"

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

namespace tav::generators {
namespace {

// The stored layout of a type library file ("MSFT"), as far as it is read here.
namespace msft {
constexpr std::uint32_t magic = 0x5446534D;  // "MSFT"
constexpr std::uint32_t format = 0x00010002;
constexpr size_t header_size = 0x54;
constexpr size_t at_flags = 0x14;          // bit 0x100: a help DLL name follows the header
constexpr std::uint32_t has_help_dll = 0x100;
constexpr size_t at_type_count = 0x20;
constexpr size_t at_dispatch_ref = 0x4C;   // the reference to IDispatch
// After the header: one offset per type into the type table, then the
// segment directory, whose first entry starts with the type table's offset.
constexpr size_t record_size = 0x64;
constexpr size_t at_kind = 0x00;           // TYPEKIND in the low four bits
constexpr size_t at_type_flags = 0x30;
constexpr size_t at_function_table_size = 0x4E;  // 16 bits
constexpr size_t at_base = 0x54;           // stored base reference, -1 for none
}  // namespace msft

constexpr std::uint32_t idispatch_functions = 7;
constexpr HRESULT bad_layout = E_UNEXPECTED;

class file_bytes {
public:
    explicit file_bytes(std::vector<std::uint8_t>& bytes) : bytes_(bytes) {}

    template <class T>
    T read(size_t at) const {
        check_range(at, sizeof(T));
        T value;
        std::memcpy(&value, bytes_.data() + at, sizeof value);
        return value;
    }
    template <class T>
    void write(size_t at, T value) {
        check_range(at, sizeof(T));
        std::memcpy(bytes_.data() + at, &value, sizeof value);
    }

private:
    void check_range(size_t at, size_t size) const {
        if (at > bytes_.size() || size > bytes_.size() - at) throw write_error{bad_layout, "type library: short file"};
    }
    std::vector<std::uint8_t>& bytes_;
};

size_t record_of(const file_bytes& file, unsigned index) {
    if (file.read<std::uint32_t>(0) != msft::magic || file.read<std::uint32_t>(4) != msft::format)
        throw write_error{bad_layout, "type library: not a type library file"};
    const auto count = file.read<std::uint32_t>(msft::at_type_count);
    if (index >= count) throw write_error{bad_layout, "type library: no such type"};
    size_t offsets = msft::header_size;
    if (file.read<std::uint32_t>(msft::at_flags) & msft::has_help_dll) offsets += 4;
    const size_t directory = offsets + size_t{count} * 4;
    const auto table = file.read<std::uint32_t>(directory);
    const auto record = size_t{table} + file.read<std::uint32_t>(offsets + size_t{index} * 4);
    file.read<std::uint8_t>(record + msft::record_size - 1);  // the whole record is in the file
    return record;
}

void patch(file_bytes& file, const dispinterface_record& d, unsigned pointer_size) {
    const size_t record = record_of(file, d.index);
    const auto kind = file.read<std::uint32_t>(record + msft::at_kind) & 0xF;
    const auto flags = file.read<std::uint32_t>(record + msft::at_type_flags);
    const auto table_size = file.read<std::uint16_t>(record + msft::at_function_table_size);
    const auto base = file.read<std::int32_t>(record + msft::at_base);
    if (kind != TKIND_DISPATCH || (flags & TYPEFLAG_FDUAL))
        throw write_error{bad_layout, "type library: the record is no dispinterface"};
    if (table_size != (idispatch_functions + d.functions) * pointer_size ||
        base != file.read<std::int32_t>(msft::at_dispatch_ref))
        throw write_error{bad_layout, "type library: the dispinterface is not stored as expected"};
    file.write<std::uint16_t>(record + msft::at_function_table_size,
                              static_cast<std::uint16_t>(d.functions * pointer_size));
    file.write<std::int32_t>(record + msft::at_base, -1);
}

}  // namespace

void store_dispinterfaces_as_their_own(const std::wstring& path, std::span<const dispinterface_record> records,
                                       unsigned pointer_size) {
    const std::filesystem::path file_path(path);
    std::vector<std::uint8_t> bytes;
    {
        std::ifstream in(file_path, std::ios::binary);
        if (!in.is_open()) throw write_error{E_FAIL, "opening the saved type library"};
        bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        if (!in && !in.eof()) throw write_error{E_FAIL, "reading the saved type library"};
    }
    file_bytes file(bytes);
    for (const dispinterface_record& d : records) patch(file, d, pointer_size);
    std::ofstream out(file_path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!out.flush()) throw write_error{E_FAIL, "writing the patched type library"};
}

}  // namespace tav::generators
