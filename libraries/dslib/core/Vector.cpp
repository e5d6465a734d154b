#include "dslib/core/Vector.h"

#include <cmath>
#include <sstream>

namespace dslib {

constinit const basic_sVector<int> VECTOR_ZERO = basic_sVector<int>::fromRaw(0, 0, 0);
constinit const basic_sVector<int> VECTOR_ONES = basic_sVector<int>::fromRaw(fx::ONE, fx::ONE, fx::ONE);
constinit const basic_sVector<int> VECTOR_UNIT_X = basic_sVector<int>::fromRaw(fx::ONE, 0, 0);
constinit const basic_sVector<int> VECTOR_UNIT_Y = basic_sVector<int>::fromRaw(0, fx::ONE, 0);
constinit const basic_sVector<int> VECTOR_UNIT_Z = basic_sVector<int>::fromRaw(0, 0, fx::ONE);

namespace fixedmath {
uint32_t isqrt64(uint64_t value)
{
    // The floating-point root is within one of the true one (a double holds
    // 53 bits of the value); whole-number steps make it exact. Collision
    // takes a root per segment an object meets, every frame, so the 32
    // rounds of a bit-by-bit root were a sizeable share of a world frame.
    uint64_t root = static_cast<uint64_t>(std::sqrt(static_cast<double>(value)));
    if (root > 0xFFFFFFFFu) root = 0xFFFFFFFFu;
    while (root * root > value)
        --root;
    while (root < 0xFFFFFFFFu && (root + 1) * (root + 1) <= value)
        ++root;
    return static_cast<uint32_t>(root);
}

int normalizedComponent(int c, uint32_t length)
{
    // A zero length would divide by zero: the component becomes 0.
    if (length == 0) return 0;
    const int64_t q = (int64_t(c) * (int64_t(1) << 32)) / int64_t(length);
    return static_cast<int>(q >> 20);
}
} // namespace fixedmath

template <typename T>
X<T, 12u> basic_Vector<T>::getLen() const
{
    const int64_t sx = x.raw(), sy = y.raw(), sz = z.raw();
    const uint64_t sum = uint64_t(sx * sx) + uint64_t(sy * sy) + uint64_t(sz * sz);
    return X<T, 12u>::fromRaw(static_cast<T>(fixedmath::isqrt64(sum)));
}

template <typename T>
void basic_Vector<T>::normalize()
{
    const uint32_t len = static_cast<uint32_t>(getLen().raw());
    x.setRaw(fixedmath::normalizedComponent(x.raw(), len));
    y.setRaw(fixedmath::normalizedComponent(y.raw(), len));
    z.setRaw(fixedmath::normalizedComponent(z.raw(), len));
}

template <typename T>
void basic_Vector<T>::setLen(T length)
{
    const uint32_t len = static_cast<uint32_t>(getLen().raw());
    const int64_t f = fixedmath::normalizedComponent(length, len);
    x.setRaw(fx::mulRounded(x.raw(), f));
    y.setRaw(fx::mulRounded(y.raw(), f));
    z.setRaw(fx::mulRounded(z.raw(), f));
}

template <typename T>
std::string basic_Vector<T>::toString() const
{
    std::ostringstream out;
    out << "<" << x.raw() << "," << y.raw() << "," << z.raw() << ">";
    return out.str();
}

template <typename T>
std::string basic_sVector<T>::toString() const
{
    std::ostringstream out;
    out << "<" << this->x.toInt() << "," << this->y.toInt() << "," << this->z.toInt() << ">";
    return out.str();
}

template <typename T>
std::string basic_uVector<T>::toString() const
{
    std::ostringstream out;
    out << "<" << double(this->x.toFloat()) << "," << double(this->y.toFloat()) << "," << double(this->z.toFloat())
        << ">";
    return out.str();
}

template class basic_Vector<int>;
template class basic_sVector<int>;
template class basic_uVector<int>;

} // namespace dslib
