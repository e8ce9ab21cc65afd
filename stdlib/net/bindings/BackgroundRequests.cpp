#include "stdlib/net/bindings/HttpObjects.h"
#include "stdlib/net/bindings/HttpRequests.h"

namespace vesk {

Value backgroundRequest(Interpreter& interp, std::string method, std::string url, std::string body) {
    FutureObject* future = interp.newFuture();
    Interpreter::TempRoots roots(interp);
    roots.push(Value(future));
    // The job roots its future until the completion has settled it, whether or not the
    // script keeps the Future.
    Held heldFuture = interp.hold(Value(future));
    struct Result {
        std::shared_ptr<stdlib::HttpResponse> response;
        std::string error;
    };
    auto result = std::make_shared<Result>();
    interp.eventLoop.postBackground(
        [result, method = std::move(method), url = std::move(url), body = std::move(body)] {
            try {
                stdlib::HttpClient client;
                result->response = std::make_shared<stdlib::HttpResponse>(
                    client.request(method, url, body, stdlib::HttpHeaders()));
            } catch (const std::exception& failure) {
                result->error = failure.what();
            }
        },
        [result, heldFuture, &interp] {
            auto* settled = static_cast<FutureObject*>(heldFuture->get().object);
            if (result->response) {
                Value response = makeResponse(interp, result->response);
                Interpreter::TempRoots roots(interp);
                roots.push(response);
                settled->resolve(response, &interp.eventLoop);
            } else {
                std::string message = result->error.empty() ? std::string("request failed") : result->error;
                Value error = interp.createError(message, "HttpError");
                Interpreter::TempRoots roots(interp);
                roots.push(error);
                settled->reject(error, &interp.eventLoop, {});
            }
        });
    return interp.makeFuture(future);
}

} // namespace vesk
