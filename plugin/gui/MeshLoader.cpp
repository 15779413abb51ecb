#include "gui/MeshLoader.h"

using namespace juce::gl;

MeshLoader::VertexBuffer::VertexBuffer (juce::OpenGLContext& context, Mesh& mesh)
    : openGLContext (context)
{
    glGenBuffers (1, &vertexBuffer);
    glBindBuffer (GL_ARRAY_BUFFER, vertexBuffer);
    glBufferData (GL_ARRAY_BUFFER, (GLsizeiptr) ((size_t) mesh.vertices.size() * sizeof (Vertex)),
                  mesh.vertices.getRawDataPointer(), GL_DYNAMIC_DRAW);

    glGenBuffers (1, &indexBuffer);
    glBindBuffer (GL_ELEMENT_ARRAY_BUFFER, indexBuffer);
    glBufferData (GL_ELEMENT_ARRAY_BUFFER, (GLsizeiptr) ((size_t) mesh.indices.size() * sizeof (juce::uint32)),
                  mesh.indices.getRawDataPointer(), GL_DYNAMIC_DRAW);

    numIndices = mesh.indices.size();
}

MeshLoader::VertexBuffer::~VertexBuffer()
{
    glDeleteBuffers (1, &vertexBuffer);
    glDeleteBuffers (1, &indexBuffer);
}

MeshLoader::MeshLoader (juce::OpenGLContext& context, Mesh& mesh)
    : firstIndex (mesh.firstIndex)
{
    vertexBuffers.add (new VertexBuffer (context, mesh));
}

MeshLoader::~MeshLoader()
{
    for (int i = vertexBuffers.size(); --i >= 0;)
        vertexBuffers.remove (i);
}
