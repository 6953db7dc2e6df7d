#!/usr/bin/env python3
"""Stand-ins for the two social networks, on 127.0.0.1, for tests and the demo.

oauth2: an OAuth 2 provider with a Graph-style wall.
  GET  /dialog/oauth      authorize page (client_id, redirect_uri, response_type=code, scope, state)
                          with a sign-in and a cancel button
  GET  /dialog/approve    redirects to redirect_uri?code=..&state=..   (/dialog/cancel: ?error=..)
  POST /oauth/access_token  code -> {"access_token", "token_type", "expires_in"}
  POST /me/feed           the post, with "Authorization: Bearer <token>"; records its form fields
oauth1: an OAuth 1.0a provider with the PIN ("oob") flow. Every request must carry a valid
  HMAC-SHA1 signature (RFC 5849, recomputed here over the normalised request); a mismatch, a
  stale timestamp or a reused nonce is refused with 401.
  POST|GET /oauth/request_token, GET /oauth/authorize (page with a sign-in button that shows the
  PIN), POST /oauth/access_token (oauth_verifier = the PIN), POST /1/statuses/update.xml (status).
Both: GET /_recorded gives what was received as JSON; GET /_control?name=value sets a failure
  (oauth2: token=<status>, feed=<status>; oauth1: request_token=, access_token=, update=<status>;
  0 clears it).
Usage: social_fakes.py [--oauth2-port N] [--oauth1-port N] [--client-id ID]
                       [--consumer-key KEY] [--consumer-secret SECRET] [--lifetime SECONDS]
Prints "oauth2 http://127.0.0.1:PORT" and "oauth1 http://127.0.0.1:PORT" once both listen.
"""
import argparse
import base64
import hashlib
import hmac
import html
import json
import secrets
import sys
import threading
import time
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer
from urllib.parse import parse_qsl, quote, urlencode, urlsplit

LOCK = threading.Lock()


def enc(text):
    return quote(text, safe="-._~")


def page(title, body):
    return ("<!DOCTYPE html><html><head><meta charset='utf-8'>"
            "<meta name='viewport' content='width=device-width'><title>%s</title>"
            "<style>body{font-family:sans-serif;margin:24px;background:#f4f4f4;color:#222}"
            "button{font-size:18px;padding:10px 22px;margin:8px 8px 0 0}"
            "#pin{font-size:34px;letter-spacing:4px;font-weight:bold}</style></head>"
            "<body>%s</body></html>" % (html.escape(title), body)).encode()


class Base(BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"
    state = None  # set per server

    def log_message(self, *args):
        pass

    def reply(self, status, body=b"", ctype="text/html; charset=utf-8", headers=()):
        self.send_response(status)
        self.send_header("Content-Type", ctype)
        self.send_header("Content-Length", str(len(body)))
        for k, v in headers:
            self.send_header(k, v)
        self.end_headers()
        self.wfile.write(body)

    def body_params(self):
        length = int(self.headers.get("Content-Length") or 0)
        raw = self.rfile.read(length) if length else b""
        ctype = (self.headers.get("Content-Type") or "").split(";")[0].strip().lower()
        if ctype == "application/x-www-form-urlencoded":
            return parse_qsl(raw.decode("utf-8"), keep_blank_values=True)
        return []

    def common(self, path, query):
        if path == "/_recorded":
            with LOCK:
                self.reply(200, json.dumps(self.state["recorded"]).encode(), "application/json")
            return True
        if path == "/_control":
            with LOCK:
                for k, v in query:
                    self.state["fail"][k] = int(v)
            self.reply(200, b"ok", "text/plain")
            return True
        return False

    def record(self, kind, **what):
        with LOCK:
            self.state["recorded"].setdefault(kind, []).append(what)

    def failure(self, name):
        with LOCK:
            return self.state["fail"].get(name, 0)


class OAuth2(Base):
    def do_GET(self):
        url = urlsplit(self.path)
        q = parse_qsl(url.query, keep_blank_values=True)
        d = dict(q)
        if self.common(url.path, q):
            return
        if url.path == "/dialog/oauth":
            if d.get("client_id") != self.state["client_id"] or d.get("response_type") != "code":
                self.record("refused", what="authorize", client_id=d.get("client_id", ""))
                return self.reply(400, page("Error", "<p>Unknown application.</p>"))
            self.record("authorize", scope=d.get("scope", ""), redirect_uri=d.get("redirect_uri", ""))
            hidden = "".join("<input type='hidden' name='%s' value='%s'>" % (html.escape(k), html.escape(v))
                             for k, v in q)
            body = ("<h2>Sign in</h2><p>Share from <b>%s</b> on your wall (%s).</p>"
                    "<form action='/dialog/approve' method='get'>%s<button id='signin' type='submit'>Sign in"
                    "</button></form><form action='/dialog/cancel' method='get'>%s<button id='cancel' "
                    "type='submit'>Cancel</button></form>" % (html.escape(d["client_id"]),
                                                              html.escape(d.get("scope", "")), hidden, hidden))
            return self.reply(200, page("Sign in", body))
        if url.path in ("/dialog/approve", "/dialog/cancel"):
            redirect = d.get("redirect_uri", "")
            sep = "&" if "?" in redirect else "?"
            if url.path == "/dialog/cancel":
                target = redirect + sep + urlencode({"error": "access_denied", "error_reason": "user_denied",
                                                     "state": d.get("state", "")})
            else:
                code = secrets.token_urlsafe(12)
                with LOCK:
                    self.state["codes"][code] = redirect
                target = redirect + sep + urlencode({"code": code, "state": d.get("state", "")})
            return self.reply(302, b"", headers=[("Location", target)])
        if url.path == "/login_success":
            return self.reply(200, page("Signed in", "<p>Signed in.</p>"))
        self.reply(404, page("Not found", "<p>Not found.</p>"))

    def do_POST(self):
        url = urlsplit(self.path)
        form = dict(self.body_params())
        if url.path == "/oauth/access_token":
            with LOCK:
                redirect = self.state["codes"].pop(form.get("code", ""), None)
            status = self.failure("token")
            if status or redirect is None or redirect != form.get("redirect_uri") \
                    or form.get("client_id") != self.state["client_id"]:
                self.record("refused", what="token")
                return self.reply(status or 400, json.dumps({"error": "invalid_grant"}).encode(), "application/json")
            token = secrets.token_urlsafe(16)
            with LOCK:
                self.state["tokens"].add(token)
            self.record("token", grant_type=form.get("grant_type", ""))
            return self.reply(200, json.dumps({"access_token": token, "token_type": "bearer",
                                               "expires_in": 3600}).encode(), "application/json")
        if url.path.endswith("/feed"):
            auth = self.headers.get("Authorization") or ""
            token = auth[7:] if auth.startswith("Bearer ") else ""
            with LOCK:
                known = token in self.state["tokens"]
            status = self.failure("feed")
            if not known or status:
                self.record("refused", what="feed")
                return self.reply(status or 401, json.dumps({"error": "refused"}).encode(), "application/json")
            self.record("feed", path=url.path, fields=form)
            return self.reply(200, json.dumps({"id": "245_%d" % int(time.time() * 1000)}).encode(),
                              "application/json")
        self.reply(404, b"", "text/plain")


class OAuth1(Base):
    def verify(self, method, path, query, body):
        """The oauth parameters when the request's signature is right, else None (401 sent)."""
        auth = self.headers.get("Authorization") or ""
        oauth = {}
        if auth.startswith("OAuth "):
            for part in auth[6:].split(","):
                k, _, v = part.strip().partition("=")
                oauth[k] = self.unquote(v.strip().strip('"'))
        oauth.pop("realm", None)
        signature = oauth.pop("oauth_signature", "")
        reason = None
        if oauth.get("oauth_signature_method") != "HMAC-SHA1":
            reason = "signature method"
        elif oauth.get("oauth_consumer_key") != self.state["consumer_key"]:
            reason = "consumer key"
        elif abs(time.time() - int(oauth.get("oauth_timestamp", "0") or 0)) > 300:
            reason = "timestamp"
        else:
            with LOCK:
                nonce = (oauth.get("oauth_timestamp"), oauth.get("oauth_nonce"))
                reused = nonce in self.state["nonces"]
                self.state["nonces"].add(nonce)
            if reused or not oauth.get("oauth_nonce"):
                reason = "nonce"
        token = oauth.get("oauth_token", "")
        with LOCK:
            token_secret = self.state["secrets"].get(token, "") if token else ""
        if reason is None and token and token not in self.state["secrets"]:
            reason = "token"
        if reason is None:
            params = [(enc(k), enc(v)) for k, v in list(query) + list(body) + list(oauth.items())]
            normalized = "&".join("%s=%s" % kv for kv in sorted(params))
            host = self.headers.get("Host", "")
            base = "&".join([method.upper(), enc("http://" + host.lower() + path), enc(normalized)])
            key = enc(self.state["consumer_secret"]) + "&" + enc(token_secret)
            expected = base64.b64encode(hmac.new(key.encode(), base.encode(), hashlib.sha1).digest()).decode()
            if not hmac.compare_digest(expected, signature):
                reason = "signature"
        if reason:
            self.record("refused", what=path, reason=reason)
            self.reply(401, ("Invalid request: %s" % reason).encode(), "text/plain")
            return None
        return oauth

    @staticmethod
    def unquote(text):
        from urllib.parse import unquote
        return unquote(text)

    def handle_any(self, method):
        url = urlsplit(self.path)
        query = parse_qsl(url.query, keep_blank_values=True)
        if method == "GET" and self.common(url.path, query):
            return
        if method == "GET" and url.path == "/oauth/authorize":
            token = dict(query).get("oauth_token", "")
            with LOCK:
                known = token in self.state["pending"]
            if not known:
                return self.reply(400, page("Error", "<p>This sign-in link is not valid.</p>"))
            self.record("authorize", oauth_token=token)
            body = ("<h2>Sign in</h2><p>Allow <b>%s</b> to post for you?</p>"
                    "<form action='/oauth/authorize/pin' method='get'><input type='hidden' name='oauth_token' "
                    "value='%s'><button id='signin' type='submit'>Sign in</button></form>"
                    % (html.escape(self.state["consumer_key"]), html.escape(token)))
            return self.reply(200, page("Sign in", body))
        if method == "GET" and url.path == "/oauth/authorize/pin":
            token = dict(query).get("oauth_token", "")
            with LOCK:
                pin = self.state["pending"].get(token)
            if pin is None:
                return self.reply(400, page("Error", "<p>This sign-in link is not valid.</p>"))
            body = "<p>Type this PIN into the app:</p><p id='pin'>%s</p>" % pin
            return self.reply(200, page("PIN", body))
        body = self.body_params() if method == "POST" else []
        oauth = self.verify(method, url.path, query, body)
        if oauth is None:
            return
        form = dict(body)
        if url.path == "/oauth/request_token":
            status = self.failure("request_token")
            if status:
                return self.reply(status, b"refused", "text/plain")
            token, secret = secrets.token_hex(8), secrets.token_hex(16)
            pin = "%07d" % secrets.randbelow(10 ** 7)
            with LOCK:
                self.state["secrets"][token] = secret
                self.state["pending"][token] = pin
            self.record("request_token", oauth_callback=oauth.get("oauth_callback", ""))
            return self.reply(200, urlencode({"oauth_token": token, "oauth_token_secret": secret,
                                              "oauth_callback_confirmed": "true"}).encode(),
                              "application/x-www-form-urlencoded")
        if url.path == "/oauth/access_token":
            token = oauth.get("oauth_token", "")
            with LOCK:
                pin = self.state["pending"].get(token)
            verifier = oauth.get("oauth_verifier", form.get("oauth_verifier", ""))
            status = self.failure("access_token")
            if status or pin is None or verifier != pin:
                self.record("refused", what=url.path, reason="verifier")
                return self.reply(status or 401, b"Invalid oauth_verifier", "text/plain")
            access, secret = secrets.token_hex(10), secrets.token_hex(20)
            with LOCK:
                del self.state["pending"][token]
                del self.state["secrets"][token]
                self.state["secrets"][access] = secret
                self.state["access"].add(access)
            self.record("access_token")
            return self.reply(200, urlencode({"oauth_token": access, "oauth_token_secret": secret,
                                              "user_id": "245", "screen_name": "guest"}).encode(),
                              "application/x-www-form-urlencoded")
        if url.path == "/1/statuses/update.xml" and method == "POST":
            with LOCK:
                signed_in = oauth.get("oauth_token", "") in self.state["access"]
            status = self.failure("update")
            text = form.get("status", "")
            if not signed_in or status or not text or len(text.encode("utf-16-le")) // 2 > 140:
                self.record("refused", what=url.path, reason="status")
                return self.reply(status or 403, b"<errors><error>refused</error></errors>", "application/xml")
            self.record("status", status=text)
            body = "<status><id>%d</id><text>%s</text></status>" % (int(time.time() * 1000), html.escape(text))
            return self.reply(200, body.encode(), "application/xml")
        self.reply(404, b"", "text/plain")

    def do_GET(self):
        self.handle_any("GET")

    def do_POST(self):
        self.handle_any("POST")


def serve(handler, port, state):
    cls = type(handler.__name__, (handler,), {"state": state})
    server = ThreadingHTTPServer(("127.0.0.1", port), cls)
    server.daemon_threads = True
    threading.Thread(target=server.serve_forever, daemon=True).start()
    return server


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--oauth2-port", type=int, default=0)
    ap.add_argument("--oauth1-port", type=int, default=0)
    ap.add_argument("--client-id", default="demo-app")
    ap.add_argument("--consumer-key", default="demo-key")
    ap.add_argument("--consumer-secret", default="demo-secret")
    ap.add_argument("--lifetime", type=float, default=0)
    a = ap.parse_args()
    s2 = serve(OAuth2, a.oauth2_port, {"client_id": a.client_id, "codes": {}, "tokens": set(),
                                       "recorded": {}, "fail": {}})
    s1 = serve(OAuth1, a.oauth1_port, {"consumer_key": a.consumer_key, "consumer_secret": a.consumer_secret,
                                       "secrets": {}, "pending": {}, "access": set(), "nonces": set(),
                                       "recorded": {}, "fail": {}})
    print("oauth2 http://127.0.0.1:%d" % s2.server_address[1])
    print("oauth1 http://127.0.0.1:%d" % s1.server_address[1], flush=True)
    # Ends with its parent (stdin closes when the test or the demo script goes away), or after
    # --lifetime seconds.
    try:
        if a.lifetime:
            time.sleep(a.lifetime)
        else:
            while sys.stdin.readline() != "":
                pass
    except KeyboardInterrupt:
        pass

if __name__ == "__main__":
    main()
