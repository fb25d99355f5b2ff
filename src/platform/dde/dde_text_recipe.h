#pragma once
// A text made only when it is first wanted, from a small record held by value:
// publishing one costs a copy of the record and no allocation, and the text is
// written straight as the UTF-8 bytes it travels in.
#include <QByteArray>
#include <cstddef>
#include <cstring>
#include <new>
#include <type_traits>

class TDdeTextRecipe {
public:
    static constexpr size_t Capacity = 192;

    // Make(record, out) appends the text's UTF-8 bytes to Out. It runs on
    // whichever thread wants the text, so it reads only the record.
    template <class T, void (*Make)(const T&, QByteArray&)>
    static TDdeTextRecipe Of(const T& record)
    {
        static_assert(std::is_trivially_copyable_v<T> && sizeof(T) <= Capacity
                          && alignof(T) <= alignof(std::max_align_t),
                      "a recipe holds a small plain record");
        TDdeTextRecipe r;
        ::new (static_cast<void*>(r.record_)) T(record);
        r.make_ = [](const unsigned char* p, QByteArray& out) {
            Make(*std::launder(reinterpret_cast<const T*>(p)), out);
        };
        return r;
    }

    bool IsEmpty() const { return make_ == nullptr; }
    void AppendTo(QByteArray& out) const { make_(record_, out); }

private:
    void (*make_)(const unsigned char*, QByteArray&) = nullptr;
    alignas(std::max_align_t) unsigned char record_[Capacity];
};
