// The e-invoicing platform the tests talk to, on a loopback port. It plays
// the standard flow service and its OAuth 2.0 token service, and checks every
// request against the flow service's OpenAPI contract with a real validator:
// a request the contract refuses is recorded as a violation, which fails the
// test that made it. The test steers it through a control port: scripted
// answers, lifecycle flows to serve, the network going down and up.
//
// Usage: node standin.js CONTRACT CLIENT_ID CLIENT_SECRET KEY CERT
// Prints "READY <api port> <control port> <https port>" once all listen; the
// HTTPS port serves the same platform with the certificate CERT, which no
// authority signed.
'use strict';
const fs = require('fs');
const http = require('http');
const https = require('https');
const crypto = require('crypto');
const { default: OpenAPIBackend } = require('openapi-backend');
const addFormats = require('ajv-formats');

const [contractPath, clientId, clientSecret, keyPath, certPath] = process.argv.slice(2);
const contract = require(contractPath);
// The contract's server address ends in /flow-service; the program is given
// that base address and adds the operations' paths to it.
const apiRoot = '/flow-service';
const api = new OpenAPIBackend({
  definition: contractPath,
  apiRoot,
  quick: false,
  customizeAjv: (ajv) => { addFormats(ajv); return ajv; },
});

const state = {
  tokens: new Set(),
  issuedTokens: 0,
  scripts: {},        // operationId -> [{status, body}]
  flows: [],          // every flow the platform holds
  log: [],            // every request: {operation, method, path, trackingId, violations}
  pageCap: 0,         // at most that many results per search page; 0: the limit asked
  nextFlow: 1,
  clock: Date.parse('2027-09-01T08:00:00Z'),
};

function tick() {
  state.clock += 1000;
  return new Date(state.clock).toISOString().replace('.000Z', 'Z');
}

function errorBody(status, message) {
  const codes = { 400: 'MISSING_REQUIRED_FIELD', 401: 'MISSING_TOKEN', 403: 'FORBIDDEN_ACCESS',
    404: 'MISSING_RESOURCE', 413: 'FILE_SIZE_EXCEEDED', 422: 'UNPROCESSABLE_ENTITY',
    429: 'TOO_MANY_REQUESTS', 500: 'INTERNAL_ERROR', 503: 'RESOURCE_ERROR' };
  return { errorCode: codes[status] || 'ERROR', errorMessage: message || 'Erreur de la plateforme' };
}

// The file each flow request carried, kept out of the log.
const files = new WeakMap();

function readBody(req) {
  return new Promise((resolve) => {
    const chunks = [];
    req.on('data', (c) => chunks.push(c));
    req.on('end', () => resolve(Buffer.concat(chunks)));
  });
}

// The parts of a multipart/form-data body: name, filename, content type, data.
function multipartParts(body, contentType) {
  const match = /boundary=(?:"([^"]+)"|([^;]+))/.exec(contentType || '');
  if (!match) return null;
  const boundary = Buffer.from('--' + (match[1] || match[2]));
  const parts = [];
  let at = body.indexOf(boundary);
  while (at >= 0) {
    const start = at + boundary.length;
    if (body.slice(start, start + 2).toString() === '--') break;
    const next = body.indexOf(boundary, start);
    if (next < 0) return null;
    const part = body.slice(start + 2, next - 2); // after CRLF, before CRLF
    const split = part.indexOf('\r\n\r\n');
    if (split < 0) return null;
    const headers = {};
    for (const line of part.slice(0, split).toString().split('\r\n')) {
      const colon = line.indexOf(':');
      headers[line.slice(0, colon).trim().toLowerCase()] = line.slice(colon + 1).trim();
    }
    const disposition = headers['content-disposition'] || '';
    parts.push({
      name: (/name="([^"]*)"/.exec(disposition) || [])[1],
      filename: (/filename="([^"]*)"/.exec(disposition) || [])[1],
      contentType: headers['content-type'],
      data: part.slice(split + 4),
    });
    at = next;
  }
  return parts;
}

function send(res, status, body, headers = {}) {
  const isBuffer = Buffer.isBuffer(body);
  const data = body === undefined ? Buffer.alloc(0) : isBuffer ? body : Buffer.from(JSON.stringify(body));
  res.writeHead(status, Object.assign(
    body === undefined ? {} : { 'Content-Type': isBuffer ? 'application/octet-stream' : 'application/json' },
    { 'Content-Length': data.length }, headers));
  res.end(data);
}

function flowView(flow) {
  const view = {};
  for (const key of ['flowId', 'trackingId', 'submittedAt', 'updatedAt', 'flowType', 'processingRule',
    'flowDirection', 'flowSyntax', 'flowProfile', 'acknowledgement'])
    if (flow[key] !== undefined) view[key] = flow[key];
  return view;
}

// Checks the request against the contract; gives the operation and the
// violations found.
function validate(req, body, entry) {
  const request = { method: req.method.toLowerCase(), path: req.url.split('?')[0],
    query: Object.fromEntries(new URL(req.url, 'http://x').searchParams), headers: req.headers, body: undefined };
  const operation = api.router.matchOperation(request);
  if (!operation) {
    entry.violations.push('no operation of the contract for ' + req.method + ' ' + req.url);
    return { operation: null };
  }
  entry.operation = operation.operationId;
  const contentType = req.headers['content-type'] || '';
  let parsed;
  if (operation.requestBody) {
    const media = operation.requestBody.content;
    if (contentType.startsWith('application/json') && media['application/json']) {
      try { parsed = JSON.parse(body.toString()); } catch (e) { entry.violations.push('body is not JSON'); }
    } else if (contentType.startsWith('multipart/form-data') && media['multipart/form-data']) {
      const parts = multipartParts(body, contentType);
      if (!parts) {
        entry.violations.push('unreadable multipart body');
      } else {
        const mediaType = media['multipart/form-data'];
        parsed = {};
        for (const part of parts) {
          const declared = ((mediaType.encoding || {})[part.name] || {}).contentType;
          if (declared && !declared.split(',').map((t) => t.trim()).includes(part.contentType))
            entry.violations.push(`part ${part.name} is ${part.contentType}, the contract says ${declared}`);
          if (part.contentType === 'application/json') {
            try { parsed[part.name] = JSON.parse(part.data.toString()); } catch (e) {
              entry.violations.push(`part ${part.name} is not JSON`);
            }
          } else {
            parsed[part.name] = part.data.toString('latin1');
            files.set(entry, part.data);
          }
        }
        for (const name of mediaType.schema.required || [])
          if (!(name in parsed)) entry.violations.push(`required part ${name} is missing`);
      }
    } else {
      entry.violations.push('content type ' + contentType + ' is not one the contract gives');
    }
  }
  request.body = parsed;
  const result = api.validateRequest(request, operation);
  for (const error of result.errors || [])
    entry.violations.push(`${error.instancePath} ${error.message}`);
  // The contract asks for a bearer token on every call; the program sends
  // a request id on every call too.
  if (!/^Bearer \S+$/.test(req.headers.authorization || ''))
    entry.violations.push('no bearer token');
  if (!req.headers['x-request-id'])
    entry.violations.push('no X-Request-Id');
  return { operation, parsed };
}

function answerOperation(operation, req, parsed, entry, res) {
  const reply = (status, body, headers) => {
    // A file downloaded has no schema to meet.
    if (!Buffer.isBuffer(body)) {
      const check = api.validateResponse(body, operation, status);
      for (const error of check.errors || [])
        entry.violations.push(`stand-in answer ${status}: ${error.instancePath} ${error.message}`);
    }
    send(res, status, body, headers);
  };
  const token = (req.headers.authorization || '').replace(/^Bearer /, '');
  if (!state.tokens.has(token)) return reply(401, errorBody(401, 'Jeton inconnu ou expiré'));
  const scripted = (state.scripts[operation.operationId] || []).shift();
  if (scripted) return reply(scripted.status, scripted.body || errorBody(scripted.status, scripted.message));

  switch (operation.operationId) {
  case 'getHealth':
    return reply(200);
  case 'createFlow': {
    const info = parsed.flowInfo || {};
    const file = files.get(entry);
    const sha = file ? crypto.createHash('sha256').update(file).digest('hex') : '';
    if (info.sha256 && info.sha256 !== sha) {
      entry.violations.push('sha256 does not match the file');
      return reply(400, errorBody(400, 'Empreinte SHA-256 différente du fichier'));
    }
    entry.trackingId = info.trackingId;
    if (state.flows.some((f) => f.trackingId && f.trackingId === info.trackingId)) {
      entry.repeat = true;
      return reply(422, errorBody(422, 'Flux déjà reçu (AlreadyExistingFlow)'));
    }
    const now = tick();
    const flow = { flowId: 'flow-' + state.nextFlow++, trackingId: info.trackingId, submittedAt: now, updatedAt: now,
      flowType: info.flowSyntax === 'CDAR' ? 'CustomerInvoiceLC' : 'CustomerInvoice', flowDirection: 'Out',
      processingRule: info.processingRule, flowSyntax: info.flowSyntax, flowProfile: info.flowProfile,
      acknowledgement: { status: 'Pending' }, name: info.name, content: file };
    state.flows.push(flow);
    return reply(202, { flowId: flow.flowId, submittedAt: now, trackingId: info.trackingId, name: info.name,
      processingRule: info.processingRule, flowSyntax: info.flowSyntax, flowProfile: info.flowProfile,
      sha256: sha });
  }
  case 'searchFlow': {
    const where = parsed.where || {};
    let found = state.flows.filter((f) =>
      (!where.updatedAfter || Date.parse(f.updatedAt) > Date.parse(where.updatedAfter))
      && (!where.updatedBefore || Date.parse(f.updatedAt) < Date.parse(where.updatedBefore))
      && (!where.flowType || where.flowType.includes(f.flowType))
      && (!where.flowDirection || where.flowDirection.includes(f.flowDirection))
      && (!where.trackingId || f.trackingId === where.trackingId));
    found.sort((a, b) => Date.parse(a.updatedAt) - Date.parse(b.updatedAt));
    const limit = parsed.limit || 25;
    found = found.slice(0, state.pageCap ? Math.min(limit, state.pageCap) : limit);
    entry.results = found.length;
    return reply(200, { limit, filters: where, results: found.map(flowView) });
  }
  case 'getFlow': {
    const flowId = decodeURIComponent(req.url.split('?')[0].split('/').pop());
    const flow = state.flows.find((f) => f.flowId === flowId);
    if (!flow) return reply(404, errorBody(404, 'Flux inconnu'));
    const docType = new URL(req.url, 'http://x').searchParams.get('docType') || 'Metadata';
    if (docType === 'Metadata') return reply(200, flowView(flow));
    return reply(200, flow.content, { 'Content-Disposition': 'attachment;filename=' + (flow.name || flow.flowId) });
  }
  }
  return reply(500, errorBody(500));
}

async function onApi(req, res) {
  const body = await readBody(req);
  const entry = { method: req.method, path: req.url, violations: [] };
  state.log.push(entry);
  if (req.url === '/oauth/token') {
    entry.operation = 'token';
    const basic = Buffer.from((req.headers.authorization || '').replace(/^Basic /, ''), 'base64').toString();
    const [id, secret] = basic.split(':').map(decodeURIComponent);
    const form = new URLSearchParams(body.toString());
    if (form.get('grant_type') !== 'client_credentials')
      return send(res, 400, { error: 'unsupported_grant_type' });
    if (id !== clientId || secret !== clientSecret)
      return send(res, 401, { error: 'invalid_client' });
    const token = 'jeton-' + ++state.issuedTokens;
    state.tokens.add(token);
    return send(res, 200, { access_token: token, token_type: 'Bearer', expires_in: 3600 });
  }
  const { operation, parsed } = validate(req, body, entry);
  if (!operation || entry.violations.length)
    return send(res, 400, errorBody(400, 'Requête contraire au contrat : ' + entry.violations.join('; ')));
  answerOperation(operation, req, parsed, entry, res);
}

let apiServer = null;
let apiPort = 0;
const sockets = new Set();
function listenApi(port) {
  return new Promise((resolve) => {
    apiServer = http.createServer((req, res) => { onApi(req, res).catch((e) => send(res, 500, errorBody(500, String(e)))); });
    apiServer.on('connection', (s) => { sockets.add(s); s.on('close', () => sockets.delete(s)); });
    apiServer.listen(port, '127.0.0.1', () => { apiPort = apiServer.address().port; resolve(); });
  });
}

async function onControl(req, res) {
  const body = await readBody(req);
  const input = body.length ? JSON.parse(body.toString()) : {};
  switch (req.url) {
  case '/script': // {operation, answers: [{status, body?, message?}]}
    state.scripts[input.operation] = (state.scripts[input.operation] || []).concat(input.answers);
    return send(res, 200, {});
  case '/lifecycle': { // {flowId, xml}: a status coming in for an invoice
    const now = tick();
    state.flows.push({ flowId: input.flowId, submittedAt: now, updatedAt: now, flowType: 'CustomerInvoiceLC',
      flowDirection: 'In', processingRule: 'B2B', flowSyntax: 'CDAR', acknowledgement: { status: 'Ok' },
      name: input.flowId + '.xml', content: Buffer.from(input.xml) });
    return send(res, 200, {});
  }
  case '/page-cap':
    state.pageCap = input.cap;
    return send(res, 200, {});
  case '/expire-tokens':
    state.tokens.clear();
    return send(res, 200, {});
  case '/down':
    apiServer.close();
    for (const s of sockets) s.destroy();
    return send(res, 200, {});
  case '/up':
    await listenApi(apiPort);
    return send(res, 200, {});
  case '/log':
    return send(res, 200, state.log);
  case '/flows':
    return send(res, 200, state.flows.map((f) => Object.assign(flowView(f),
      { sha256: f.content ? crypto.createHash('sha256').update(f.content).digest('hex') : '' })));
  }
  send(res, 404, {});
}

api.init().then(async () => {
  await listenApi(0);
  const control = http.createServer((req, res) => { onControl(req, res).catch((e) => send(res, 500, { error: String(e) })); });
  const secure = https.createServer({ key: fs.readFileSync(keyPath), cert: fs.readFileSync(certPath) },
    (req, res) => { onApi(req, res).catch((e) => send(res, 500, errorBody(500, String(e)))); });
  await new Promise((resolve) => secure.listen(0, '127.0.0.1', resolve));
  control.listen(0, '127.0.0.1', () => {
    process.stdout.write(`READY ${apiPort} ${control.address().port} ${secure.address().port}\n`);
  });
});
