#pragma once
// A package's meta information, read from the file "meta.inf" in the
// package's folder (format in platform/README.md).

#include <string>

#include <glibmm/ustring.h>

#include "app/PlatformTypes.h"

namespace PXM {

class CMetaInfo {
public:
    explicit CMetaInfo(const Glib::ustring& packagePath);

    // True when meta.inf was read whole and names a product id.
    bool IsValid() const { return m_valid; }
    U32 GetProductId() const { return m_productId; }
    Glib::ustring GetPartNumber() const { return m_partNumber; }
    Glib::ustring GetPackageVersion() const { return m_packageVersion; }
    Glib::ustring GetName() const { return m_name; }
    // The package's kind: 0 for an add-on of this title's own kind.
    int GetMDLType() const { return m_mdlType; }
    // Why the information is not valid.
    const std::string& GetError() const { return m_error; }

private:
    bool m_valid = false;
    U32 m_productId = 0;
    Glib::ustring m_partNumber;
    Glib::ustring m_packageVersion;
    Glib::ustring m_name;
    int m_mdlType = 0;
    std::string m_error;
};

} // namespace PXM
