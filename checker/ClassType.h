#pragma once

#include <unordered_map>

#include "checker/Type.h"

namespace vesk {

// A script class, a built-in class or a module object (whose functions are its methods).
// Nominal: two class types with one name are the same type.
class ClassType : public Type {
public:
    std::unordered_map<std::string, std::shared_ptr<Type>> fields;
    std::unordered_map<std::string, std::shared_ptr<Type>> methods;
    // Its instances have exactly the declared members, so another member is refused: a class
    // declared once by a program, or a built-in class whose objects the runtime makes with
    // these members (the module-members test holds the two together). A class declared twice
    // is either one at run time, depending on which declaration ran last.
    bool membersKnown = false;
    bool declaredByProgram = false;
    // Another declaration of the name exists: which one an instance was made by, and whose
    // methods run on it, depends on the order the run meets them, so its members are any.
    bool declaredAgain = false;

    explicit ClassType(const std::string& name) : Type(TypeKind::Class, name) {}

    void addField(const std::string& memberName, std::shared_ptr<Type> type) { fields[memberName] = std::move(type); }
    void addMethod(const std::string& memberName, std::shared_ptr<Type> type) { methods[memberName] = std::move(type); }

    bool isAssignableTo(const std::shared_ptr<Type>& target) const override;
};

} // namespace vesk
