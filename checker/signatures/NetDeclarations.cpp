/*
 * Describes the url, net and http modules to the type checker, together with the classes their
 * functions hand out. Each declare function builds its classes in order of dependence, so that a
 * type exists before another one uses it as a field, parameter or result, and passes each finished
 * class to declareClass. The module object comes last, since its functions return those classes,
 * and is defined as a Module symbol without an entry in checker.namedTypes. No connection is
 * opened here; the functions change nothing but the TypeChecker they are given.
 */
#include "checker/signatures/NetDeclarations.h"

#include "checker/FunctionType.h"
#include "checker/TypeChecker.h"

#include <initializer_list>
#include <string>

namespace vesk {

namespace {

// Enters a finished class in the named types and defines it as a Class symbol, under each of
// its names.
void declareClass(TypeChecker& checker, const std::shared_ptr<ClassType>& type, std::initializer_list<const char*> names,
                  const SourceLocation& location) {
    // Assigning through the index replaces an entry that already has this name. For {"Request",
    // "HttpRequest"} the two loops make two entries and two symbols, all for one type object, so
    // the names are interchangeable in scripts.
    for (const char* name : names) checker.namedTypes[name] = type;
    for (const char* name : names) checker.currentScope->define(Symbol(SymbolKind::Class, name, type, location));
}

} // namespace

void declareUrlModule(TypeChecker& checker, const SourceLocation& location) {
    const auto& s = Type::String();
    const auto& b = Type::Boolean();
    const auto& v = Type::Void();
    auto texts = Type::makeArray(s);

    // Built before URL, which has a field of this type, and before the module, whose
    // searchParams() returns it.
    auto params = checker.makeClassType("URLSearchParams");
    params->membersKnown = true;
    params->addMethod("get", Type::makeFunction(s, {s}));
    params->addMethod("has", Type::makeFunction(b, {s}));
    params->addMethod("set", Type::makeFunction(v, {s, s}));
    params->addMethod("delete", Type::makeFunction(v, {s}));
    params->addMethod("keys", Type::makeFunction(texts, {}));
    params->addMethod("values", Type::makeFunction(texts, {}));
    params->addMethod("toString", Type::makeFunction(s, {}));
    declareClass(checker, params, {"URLSearchParams"}, location);

    auto url = checker.makeClassType("URL");
    url->membersKnown = true;
    for (const char* name : {"href", "protocol", "host", "hostname"}) url->addField(name, s);
    // The one Int among the string fields of URL, hence added by itself between the two loops.
    url->addField("port", Type::Int());
    for (const char* name : {"pathname", "path", "search", "query", "hash"}) url->addField(name, s);
    url->addField("searchParams", params);
    url->addMethod("getParam", Type::makeFunction(s, {s}));
    url->addMethod("setParam", Type::makeFunction(v, {s, s}));
    url->addMethod("toString", Type::makeFunction(s, {}));
    declareClass(checker, url, {"URL"}, location);

    auto module = checker.makeClassType("url");
    module->addMethod("parse", Type::makeFunction(url, {s}));
    for (const char* name : {"encode", "decode", "encodeURI", "decodeURI"}) module->addMethod(name, Type::makeFunction(s, {s}));
    // Takes a URL object, not a string: url.format(url.parse(text)) fits, url.format(text) passes
    // a String where URL is declared.
    module->addMethod("format", Type::makeFunction(s, {url}));
    module->addMethod("searchParams", Type::makeFunction(params, {s}));
    checker.currentScope->define(Symbol(SymbolKind::Module, "url", std::move(module), location));
}

void declareNetModule(TypeChecker& checker, const SourceLocation& location) {
    const auto& s = Type::String();
    const auto& i = Type::Int();
    const auto& b = Type::Boolean();
    const auto& v = Type::Void();

    // Both Socket and UDPSocket return this type from receiveFrom, so it comes first. Unlike the
    // other four classes of this module, it does not have membersKnown set here.
    auto packet = checker.makeClassType("UDPPacket");
    packet->addField("data", s);
    packet->addField("address", s);
    packet->addField("port", i);
    // Each field has a getter of the same type: packet.port and packet.getPort() are both Int. A
    // change to the type of one has to be made to the other as well.
    packet->addMethod("getData", Type::makeFunction(s, {}));
    packet->addMethod("getAddress", Type::makeFunction(s, {}));
    packet->addMethod("getPort", Type::makeFunction(i, {}));
    declareClass(checker, packet, {"UDPPacket"}, location);

    auto socket = checker.makeClassType("Socket");
    socket->membersKnown = true;
    socket->addMethod("connect", Type::makeFunction(b, {s, i}));
    socket->addMethod("bind", Type::makeFunction(b, {s, i}));
    socket->addMethod("listen", Type::makeFunction(b, {i}));
    // A Socket accepts another Socket, so the method names the type that is still being filled in;
    // this works because the handle was made first.
    socket->addMethod("accept", Type::makeFunction(socket, {}));
    socket->addMethod("send", Type::makeFunction(i, {s}));
    socket->addMethod("receive", Type::makeFunction(s, {i}));
    socket->addMethod("sendTo", Type::makeFunction(i, {s, s, i}));
    socket->addMethod("receiveFrom", Type::makeFunction(packet, {i}));
    socket->addMethod("close", Type::makeFunction(v, {}));
    socket->addMethod("setNonBlocking", Type::makeFunction(b, {b}));
    socket->addMethod("setTimeout", Type::makeFunction(v, {i}));
    socket->addMethod("getRemoteAddress", Type::makeFunction(s, {}));
    socket->addMethod("getRemotePort", Type::makeFunction(i, {}));
    socket->addMethod("getLocalAddress", Type::makeFunction(s, {}));
    socket->addMethod("getLocalPort", Type::makeFunction(i, {}));
    socket->addMethod("isOpen", Type::makeFunction(b, {}));
    declareClass(checker, socket, {"Socket"}, location);

    // A class of its own, not a kind of Socket: it reads and writes with read, readLine and write,
    // where Socket has receive and send. It precedes TCPServer, whose accept() returns it.
    auto connection = checker.makeClassType("TCPConnection");
    connection->membersKnown = true;
    connection->addMethod("write", Type::makeFunction(i, {s}));
    connection->addMethod("read", Type::makeFunction(s, {i}));
    connection->addMethod("readLine", Type::makeFunction(s, {}));
    connection->addMethod("close", Type::makeFunction(v, {}));
    connection->addMethod("isOpen", Type::makeFunction(b, {}));
    connection->addMethod("getRemoteAddress", Type::makeFunction(s, {}));
    connection->addMethod("getRemotePort", Type::makeFunction(i, {}));
    declareClass(checker, connection, {"TCPConnection"}, location);

    auto server = checker.makeClassType("TCPServer");
    server->membersKnown = true;
    server->addMethod("accept", Type::makeFunction(connection, {}));
    server->addMethod("close", Type::makeFunction(v, {}));
    server->addMethod("port", Type::makeFunction(i, {}));
    server->addMethod("address", Type::makeFunction(s, {}));
    server->addMethod("isOpen", Type::makeFunction(b, {}));
    declareClass(checker, server, {"TCPServer"}, location);

    // Has no connect, listen or accept. Each datagram names its target in sendTo(text, address,
    // port), and what arrives is the same UDPPacket type that Socket gives.
    auto udp = checker.makeClassType("UDPSocket");
    udp->membersKnown = true;
    udp->addMethod("bind", Type::makeFunction(b, {s, i}));
    udp->addMethod("sendTo", Type::makeFunction(i, {s, s, i}));
    udp->addMethod("receiveFrom", Type::makeFunction(packet, {i}));
    udp->addMethod("close", Type::makeFunction(v, {}));
    udp->addMethod("isOpen", Type::makeFunction(b, {}));
    udp->addMethod("port", Type::makeFunction(i, {}));
    udp->addMethod("address", Type::makeFunction(s, {}));
    declareClass(checker, udp, {"UDPSocket"}, location);

    auto module = checker.makeClassType("net");
    module->addMethod("resolve", Type::makeFunction(s, {s}));
    module->addMethod("lookup", Type::makeFunction(Type::makeArray(s), {s}));
    // With no required parameter, net.socket(), net.socket(a) and net.socket(a, b) all fit, where
    // a and b are strings.
    module->addMethod("socket", FunctionType::withOptional(socket, {s, s}, 0)); // an IPv4 stream socket by default
    // The three ways to a stream give three types: socket() a Socket, tcpConnect() a TCPConnection
    // and tcpListen() a TCPServer, whose accept() then gives TCPConnection objects.
    module->addMethod("tcpConnect", Type::makeFunction(connection, {s, i}));
    module->addMethod("tcpListen", Type::makeFunction(server, {s, i}));
    module->addMethod("udp", Type::makeFunction(udp, {}));
    checker.currentScope->define(Symbol(SymbolKind::Module, "net", std::move(module), location));
}

void declareHttpModule(TypeChecker& checker, const SourceLocation& location) {
    const auto& s = Type::String();
    const auto& i = Type::Int();
    const auto& b = Type::Boolean();
    const auto& v = Type::Void();
    const auto& any = Type::Any();
    auto texts = Type::makeArray(s);

    // Headers and cookies have the same five methods, so one lambda makes both classes. It
    // registers the class under the given name as well, and returns the handle because Request,
    // Response and the module refer to it below. A method added here appears on both.
    auto list = [&](const char* name) {
        auto type = checker.makeClassType(name);
        type->membersKnown = true;
        type->addMethod("get", Type::makeFunction(s, {s}));
        type->addMethod("set", Type::makeFunction(v, {s, s}));
        type->addMethod("has", Type::makeFunction(b, {s}));
        type->addMethod("delete", Type::makeFunction(v, {s}));
        type->addMethod("keys", Type::makeFunction(texts, {}));
        declareClass(checker, type, {name}, location);
        return type;
    };
    // These two handles are shared: request.headers, response.headers and http.headers() all have
    // the one type HttpHeaders, and the cookies likewise.
    auto headers = list("HttpHeaders");
    auto cookies = list("HttpCookies");

    auto request = checker.makeClassType("Request");
    for (const char* name : {"method", "url", "path", "query", "body"}) request->addField(name, s);
    request->addField("headers", headers);
    request->addField("cookies", cookies);
    // One getter for each of the five string fields above. The headers and cookies fields have no
    // such getter; they are reached one entry at a time through getHeader and getCookie.
    for (const char* name : {"getMethod", "getUrl", "getPath", "getQuery", "getBody"})
        request->addMethod(name, Type::makeFunction(s, {}));
    request->addMethod("getHeader", Type::makeFunction(s, {s}));
    request->addMethod("hasHeader", Type::makeFunction(b, {s}));
    request->addMethod("getCookie", Type::makeFunction(s, {s}));
    request->addMethod("hasCookie", Type::makeFunction(b, {s}));
    request->addMethod("getParam", Type::makeFunction(s, {s}));
    // Scripts may write either name for this one type. membersKnown is not set here for Request,
    // nor for Response below.
    declareClass(checker, request, {"Request", "HttpRequest"}, location);

    // One class serves both directions: the client calls return it to be read, and it also has the
    // methods that fill in a reply.
    auto response = checker.makeClassType("Response");
    response->addField("statusCode", i);
    response->addField("statusText", s);
    response->addField("headers", headers);
    response->addField("cookies", cookies);
    response->addField("body", s);
    response->addMethod("getStatusCode", Type::makeFunction(i, {}));
    for (const char* name : {"getStatusText", "getBody", "text"}) response->addMethod(name, Type::makeFunction(s, {}));
    response->addMethod("getHeader", Type::makeFunction(s, {s}));
    response->addMethod("getCookie", Type::makeFunction(s, {s}));
    // status, setHeader and setCookie return the response, so calls can be chained, as in
    // response.status(404).setHeader("A", "b").send("gone"). The methods send, json and html
    // return Void and so end the chain.
    response->addMethod("status", Type::makeFunction(response, {i}));
    response->addMethod("setHeader", Type::makeFunction(response, {s, s}));
    response->addMethod("setCookie", Type::makeFunction(response, {s, s}));
    for (const char* name : {"send", "json", "html"}) response->addMethod(name, Type::makeFunction(v, {s}));
    declareClass(checker, response, {"Response", "HttpResponse"}, location);

    auto client = checker.makeClassType("HttpClient");
    client->membersKnown = true;
    client->addMethod("get", Type::makeFunction(response, {s}));
    // The client's methods have no optional parameters, unlike the module functions of the same
    // names: http.post(url) fits, client.post(url) is one argument short. Likewise client.request
    // needs all three strings where http.request takes two or three.
    client->addMethod("post", Type::makeFunction(response, {s, s}));
    client->addMethod("put", Type::makeFunction(response, {s, s}));
    client->addMethod("delete", Type::makeFunction(response, {s}));
    client->addMethod("request", Type::makeFunction(response, {s, s, s}));
    client->addMethod("setTimeout", Type::makeFunction(v, {i}));
    // Returns Void, unlike setHeader of Response, so calls on the client do not chain.
    client->addMethod("setHeader", Type::makeFunction(v, {s, s}));
    declareClass(checker, client, {"HttpClient"}, location);

    auto server = checker.makeClassType("HttpServer");
    server->membersKnown = true;
    // The handler is typed any, so this signature does not tie its parameters to Request and
    // Response; a handler with another parameter list is not rejected by the declared type.
    for (const char* name : {"get", "post", "put", "delete"}) server->addMethod(name, Type::makeFunction(v, {s, any}));
    server->addMethod("route", Type::makeFunction(v, {s, s, any}));
    // The argument is any here, although port() gives an Int.
    server->addMethod("listen", Type::makeFunction(b, {any}));
    server->addMethod("serve", Type::makeFunction(v, {}));
    server->addMethod("run", Type::makeFunction(v, {}));
    server->addMethod("handleNext", Type::makeFunction(b, {}));
    server->addMethod("close", Type::makeFunction(v, {}));
    server->addMethod("port", Type::makeFunction(i, {}));
    server->addMethod("isOpen", Type::makeFunction(b, {}));
    declareClass(checker, server, {"HttpServer"}, location);

    // Comes after all the classes because its functions return Response, HttpClient, HttpServer,
    // HttpHeaders and HttpCookies.
    auto module = checker.makeClassType("http");
    module->addMethod("get", Type::makeFunction(response, {s}));
    // A left-out body is empty, a left-out method GET.
    module->addMethod("post", FunctionType::withOptional(response, {s, s}, 1));
    module->addMethod("put", FunctionType::withOptional(response, {s, s}, 1));
    module->addMethod("delete", Type::makeFunction(response, {s}));
    // The first two strings are required: request(a, b) and request(a, b, c) fit, request(a) does
    // not.
    module->addMethod("request", FunctionType::withOptional(response, {s, s, s}, 2));
    module->addMethod("client", Type::makeFunction(client, {}));
    module->addMethod("server", Type::makeFunction(server, {}));
    module->addMethod("headers", Type::makeFunction(headers, {}));
    module->addMethod("cookies", Type::makeFunction(cookies, {}));
    // The background requests give script futures; typed any, as their results were when these
    // members went undeclared, so `await` and `.then` keep working on them unchanged.
    module->addMethod("getAsync", Type::makeFunction(any, {s}));
    module->addMethod("postAsync", FunctionType::withOptional(any, {s, s}, 1));
    // Needs one string and takes up to three, where request() needs two; like the other background
    // calls it results in any, not in Response.
    module->addMethod("fetch", FunctionType::withOptional(any, {s, s, s}, 1));
    checker.currentScope->define(Symbol(SymbolKind::Module, "http", std::move(module), location));
}

} // namespace vesk
