#pragma once

// A resource factory turns a resource name into a loader. The resource manager
// asks its factories in order; an empty handle means "not mine".

#include "dslib/data/ResourceLoader.h"

#include <string>
#include <vector>

namespace dslib {

// Callback over resource names.
class VirtualVoidFunctorBase
{
public:
    virtual ~VirtualVoidFunctorBase() = default;
    virtual void operator()(const std::string& name) = 0;
};

template <typename F>
class VisitStringFunctor : public VirtualVoidFunctorBase
{
public:
    explicit VisitStringFunctor(F f) : m_f(std::move(f)) {}
    void operator()(const std::string& name) override { m_f(name); }

private:
    F m_f;
};

class AddStringToListFunctor : public VirtualVoidFunctorBase
{
public:
    explicit AddStringToListFunctor(std::vector<std::string>& list) : m_list(list) {}
    void operator()(const std::string& name) override { m_list.push_back(name); }

private:
    std::vector<std::string>& m_list;
};

class ResourceFactory
{
public:
    explicit ResourceFactory(std::string name) : m_name(std::move(name)) {}
    ResourceFactory(const ResourceFactory&) = delete;
    ResourceFactory& operator=(const ResourceFactory&) = delete;
    virtual ~ResourceFactory();

    virtual ResourceRef<ResourceData, 0> create(const std::string& name) = 0;
    virtual void getResourceList(std::vector<std::string>& list);
    virtual unsigned visitNamesMatchingPrefixHelper(const std::string& prefix, VirtualVoidFunctorBase& callback);

    template <typename F>
    unsigned visitNamesMatchingPrefix(const std::string& prefix, F f)
    {
        VisitStringFunctor<F> wrapper(std::move(f));
        return visitNamesMatchingPrefixHelper(prefix, wrapper);
    }

    const std::string& getName() const { return m_name; }

protected:
    std::string m_name;
};

// Serves any file the file manager can find, as a binary resource.
class FileResourceFactory : public ResourceFactory
{
public:
    FileResourceFactory() : ResourceFactory("File") {}
    ResourceRef<ResourceData, 0> create(const std::string& name) override;
};

} // namespace dslib
