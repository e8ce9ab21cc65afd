/*
 * Runs one HTTP request in the background and settles a Future with its outcome. Of the two
 * functions given to postBackground, the first sends the request and touches no script object; the
 * second turns the outcome into script values and resolves or rejects. The shared Result carries
 * the response or the error text from one to the other.
 */
#include "stdlib/net/bindings/HttpObjects.h"
#include "stdlib/net/bindings/HttpRequests.h"

namespace vesk {

Value backgroundRequest(Interpreter& interp, std::string method, std::string url, std::string body) {
    FutureObject* future = native::newFuture(interp);
    native::TempRoots roots(interp);
    roots.push(Value(future));
    // The job roots its future until the completion has settled it, whether or not the
    // script keeps the Future.
    Held heldFuture = native::hold(interp, Value(future));
    struct Result {
        std::shared_ptr<stdlib::HttpResponse> response;
        std::string error;
    };
    auto result = std::make_shared<Result>();
    native::eventLoop(interp).postBackground(
        [result, method = std::move(method), url = std::move(url), body = std::move(body)] {
            try {
                stdlib::HttpClient client;
                result->response = std::make_shared<stdlib::HttpResponse>(
                    client.request(method, url, body, stdlib::HttpHeaders()));
            } catch (const std::exception& failure) {
                // Kept as text, since building the error object needs the interpreter.
                result->error = failure.what();
            }
        },
        [result, heldFuture, &interp] {
            auto* settled = static_cast<FutureObject*>(heldFuture->get().object);
            // `response` is set only when the request returned, so it alone tells success from
            // failure.
            if (result->response) {
                Value response = makeResponse(interp, result->response);
                native::TempRoots roots(interp);
                // Keeps the new response object reachable while resolve runs.
                roots.push(response);
                settled->resolve(response, &native::eventLoop(interp));
            } else {
                // An exception with an empty text still gives the script a message.
                std::string message = result->error.empty() ? std::string("request failed") : result->error;
                Value error = native::createError(interp, message, "HttpError");
                native::TempRoots roots(interp);
                roots.push(error);
                settled->reject(error, &native::eventLoop(interp), {});
            }
        });
    return native::makeFuture(interp, future);
}

} // namespace vesk
