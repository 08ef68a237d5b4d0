#include "SimpleParams.h"

#include <map>
#include <vector>

namespace
{
// Owners in registration order; both indexes point into them.
struct Registry
{
    std::vector<std::unique_ptr<SimpleParam>> params;
    std::map<int, SimpleParam*> byNumber;
    std::map<std::string, SimpleParam*> byKeyword;
};

Registry& TheRegistry()
{
    static Registry registry;
    return registry;
}

void Forget(Registry& r, SimpleParam* p)
{
    for (auto it = r.byNumber.begin(); it != r.byNumber.end();)
        it = it->second == p ? r.byNumber.erase(it) : std::next(it);
    for (auto it = r.byKeyword.begin(); it != r.byKeyword.end();)
        it = it->second == p ? r.byKeyword.erase(it) : std::next(it);
    for (auto it = r.params.begin(); it != r.params.end(); ++it)
        if (it->get() == p)
        {
            r.params.erase(it);
            break;
        }
}
} // namespace

int RegisterSimpleParam(std::unique_ptr<SimpleParam> param)
{
    Registry& r = TheRegistry();
    int number = param->number;
    // A replaced parameter leaves both indexes before it is destroyed.
    auto n = r.byNumber.find(number);
    if (n != r.byNumber.end())
        Forget(r, n->second);
    auto k = r.byKeyword.find(param->keyword);
    if (k != r.byKeyword.end())
        Forget(r, k->second);
    SimpleParam* p = param.get();
    r.params.push_back(std::move(param));
    r.byNumber[number] = p;
    r.byKeyword[p->keyword] = p;
    return number;
}

SimpleParam* GetSimpleParam(int number)
{
    auto& m = TheRegistry().byNumber;
    auto it = m.find(number);
    return it == m.end() ? nullptr : it->second;
}

SimpleParam* GetSimpleParamByKeyword(const std::string& keyword)
{
    auto& m = TheRegistry().byKeyword;
    auto it = m.find(keyword);
    return it == m.end() ? nullptr : it->second;
}

bool IsSimpleParam(int number)
{
    return GetSimpleParam(number) != nullptr;
}

bool IsSimpleParamByKeyword(const std::string& keyword)
{
    return GetSimpleParamByKeyword(keyword) != nullptr;
}

int CountSimpleParams()
{
    return int(TheRegistry().params.size());
}

void TerminateSimpleParams()
{
    Registry& r = TheRegistry();
    r.byNumber.clear();
    r.byKeyword.clear();
    r.params.clear();
}
