// The page origin answers unknown paths with the document.
const doc = await (await fetch('/index.html')).text();
const versions = await fetch('/versions');
const body = await versions.text();
const bare = await fetch('/');
return {
  status: versions.status,
  type: versions.headers.get('content-type'),
  allowOrigin: versions.headers.get('access-control-allow-origin'),
  sameAsDocument: body === doc,
  bareType: bare.headers.get('content-type'),
  bareSame: (await bare.text()) === doc,
  hasRoot: doc.includes('id="root"'),
  href: location.href,
};
