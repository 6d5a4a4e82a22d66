#pragma once
#include <cstdint>

#include "graph/Node.h"

namespace vantrel {

// What the system knows of each node type, indexed by NodeType.
struct NodeTypeInfo {
    const char* name;          // class name without "Node"; the project source uses it
    Node* (*create)();         // zero-filled, constructed; null when allocation fails
    bool issuesGpuWork;        // its execute draws, dispatches or makes GL objects
    bool runsProgram;          // a ProgramNode: input 0 is the program index
    int32_t firstBoundParameter;       // first input bound to the program (ProgramNode)
    int32_t fixedParameters[3];        // further constant input indices, -1 when unused
    // Roles of the leading inputs, space-separated (a trailing "..." means the rest of
    // the inputs repeat the pattern); lastInputRole names the final input when the
    // type reads it as such. For the project tool's listings.
    const char* inputRoles;
    const char* lastInputRole;
    // Hands the node the text the project stores for it (captions); null for types
    // without one. The loader reads one string per node of such a type.
    void (*assignText)(Node* node, const char* text);
};

// Defined by the renderer, which knows every node class.
extern const NodeTypeInfo NodeFactoryTable[NodeTypeCount];

}  // namespace vantrel
